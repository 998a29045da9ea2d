#pragma once

#include "model/dock/DockLayout.h"
#include "model/settings/SettingsMetrics.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class SettingsSection;

// One card of the layout grid: the layout's drawing, title and description; outlined in the
// accent colour while it is the configured layout, and checked for assistive technologies then.
// The outline is stroked on the card's edge, half of it outside: the widget stands that half
// beyond the card on every side.
class LayoutCard : public QAbstractButton
{
    Q_OBJECT

public:
    // How far the outline reaches beyond the card.
    static constexpr int overhang = int(SettingsMetrics::layoutCardOutline / 2);

    explicit LayoutCard(DockLayout layout, QWidget *parent = nullptr);

    DockLayout layout() const { return m_layout; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click asks for the layout; whether the card is checked follows the configuration.
    void nextCheckState() override { }

private:
    double titleHeight() const;

    DockLayout m_layout;
};

// The seven layouts as cards in rows of three, in the order they are offered everywhere.
// Clicking a card writes its layout, once, even when it is the configured one already; the
// outline follows the configuration, whoever changed it.
class LayoutGrid : public QWidget
{
    Q_OBJECT

public:
    explicit LayoutGrid(SettingsSection &section, QWidget *parent = nullptr);

    const QList<LayoutCard *> &cards() const { return m_cards; }

private:
    QList<LayoutCard *> m_cards;
};
