#pragma once

#include "model/settings/SettingsChoices.h"

#include <QAbstractButton>

// One dock style of the Appearance section's grid: a preview of four swatches on the style's
// colours with its name under it, outlined in the accent colour while it is the chosen style.
class DockStyleButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DockStyleButton(SettingsChoices::DockStyle style, QWidget *parent = nullptr);

    const SettingsChoices::DockStyle &style() const { return m_style; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsChoices::DockStyle m_style;
    bool m_chosen = false;
};
