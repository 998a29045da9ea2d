#pragma once

#include "ui/settings/SettingsSection.h"

#include <QList>

class DockStyleButton;
class QLabel;
class QPushButton;
class SettingsSlider;

// How the dock looks: its style, a picture behind it with blur and darkening, its size and
// spacing, the windows' appearance and transparency, widget colours, tile fills and borders, and
// the style of app icons.
class AppearanceSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit AppearanceSection(AppStore &store, QWidget *parent = nullptr);

    const QList<DockStyleButton *> &styleButtons() const { return m_styles; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *removeButton() const { return m_remove; }
    SettingsSlider *blurSlider() const { return m_blur; }
    SettingsSlider *darkenSlider() const { return m_darken; }
    QLabel *backgroundNote() const { return m_note; }

    // Opens the panel for the background picture; the picture it confirms goes to the store,
    // and a file that cannot be read or used is reported in the store's error.
    void chooseBackground();

private:
    QList<DockStyleButton *> m_styles;
    QPushButton *m_choose = nullptr;
    QPushButton *m_remove = nullptr;
    SettingsSlider *m_blur = nullptr;
    SettingsSlider *m_darken = nullptr;
    QLabel *m_note = nullptr;
};
