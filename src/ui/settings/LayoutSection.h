#pragma once

#include "ui/settings/SettingsSection.h"

class DockHandOver;
class LayoutGrid;
class QComboBox;
class QLabel;
class SettingsCard;
class SettingsSlider;

// Where the dock sits and how it comes and goes: the layout by its picture, the edge reveal's
// timing and trigger band for the layouts that reveal, hiding over full-screen windows, keeping
// windows clear of the dock, and the dock's edge, alignment and distance from the edge.
class LayoutSection : public SettingsSection
{
    Q_OBJECT

public:
    // `windowManagerHelps`: whether the window manager reports full-screen windows and moves
    // windows on request; when it does not, a caption says the two settings that need it do
    // nothing here. `desktopDock`: whether the desktop has a dock to hand over; the layouts that
    // hand it over say what they change of it, or that there is none. `handOver`: the desktop
    // dock's hand-over; while a layout waits for the desktop's settings service, a caption says
    // so, and choosing a layout asks for it again.
    LayoutSection(AppStore &store, bool windowManagerHelps, bool desktopDock,
                  DockHandOver *handOver = nullptr, QWidget *parent = nullptr);

    LayoutGrid *grid() const { return m_grid; }
    QLabel *autoHideCaption() const { return m_autoHide; }
    // Shown while the desktop dock's change waits for its settings service.
    QLabel *handOverCaption() const { return m_handOverWaiting; }
    SettingsCard *edgeRevealCard() const { return m_edgeReveal; }
    // None while the window manager helps.
    QLabel *windowManagerCaption() const { return m_windowManager; }
    SettingsSlider *distanceSlider() const { return m_distance; }

private:
    QComboBox *picker(const QString &title, const QList<QPair<QString, QString>> &choices,
                      QString DockConfiguration::*field);

    LayoutGrid *m_grid;
    QLabel *m_autoHide;
    QLabel *m_handOverWaiting;
    SettingsCard *m_edgeReveal;
    QLabel *m_windowManager = nullptr;
    SettingsSlider *m_distance = nullptr;
};
