/*
 * Takes wheel events from sliders, combo boxes and spin boxes inside the scroll area's page, and
 * lets all other events through.
 */
#include "ui/settings/PaneWheelFilter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollArea>

PaneWheelFilter::PaneWheelFilter(QScrollArea &pane)
    : QObject(&pane)
    , m_pane(pane)
{
}

bool PaneWheelFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    auto *control = qobject_cast<QWidget *>(watched);
    // An application-wide filter sees controls outside this page too; those keep their wheel.
    if (!control || !m_pane.widget() || !m_pane.widget()->isAncestorOf(control)) {
        return false;
    }
    if (!qobject_cast<QAbstractSlider *>(control) && !qobject_cast<QComboBox *>(control)
        && !qobject_cast<QAbstractSpinBox *>(control)) {
        return false;
    }
    // Left unaccepted, the event goes on to the control's parents and so to the page.
    event->ignore();
    // True keeps the control itself from handling the event.
    return true;
}
