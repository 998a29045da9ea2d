#pragma once

#include "model/configuration/DockWidget.h"
#include "model/faces/StudioLinks.h"

#include <QAbstractButton>
#include <QWidget>

class AppStore;

// One studio page as a button: its symbol over its title on a faint rounded card. A click opens
// the page in the default web browser.
class StudioLinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StudioLinkButton(StudioAction action, QWidget *parent = nullptr);

    const StudioAction &action() const { return m_action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StudioAction m_action;
};

// The body of a studio widget's panel: a button for each of its six studio pages, three to a
// row. Pages open through the desktop's URL handler and only over https; the panel stays as it
// is, and the store's error says so when the desktop has nothing to open a page with.
class StudioPanel : public QWidget
{
    Q_OBJECT

public:
    StudioPanel(const DockWidget &widget, AppStore &store, QWidget *parent = nullptr);

    QList<StudioLinkButton *> buttons() const;

    // Hands the address to the desktop's handler; an address that is not https is refused.
    static bool open(AppStore &store, const QString &url);
};
