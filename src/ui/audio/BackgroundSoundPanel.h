#pragma once

#include <QWidget>

class BackgroundSounds;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class WidgetPanel;

// Where the user picks a background sound, sets its volume and plays or stops it. The sound
// belongs to the store's player: it goes on when the panel closes. Picking another sound while
// one plays starts the new one. A note names the folder where the user's own files take the
// presets' places.
class BackgroundSoundPanel : public QWidget
{
    Q_OBJECT

public:
    BackgroundSoundPanel(WidgetPanel &panel, QWidget *parent = nullptr);
    explicit BackgroundSoundPanel(BackgroundSounds &sounds, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    QSlider *slider() const { return m_slider; }
    QPushButton *playButton() const { return m_play; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *folderNote() const { return m_folderNote; }

    // The note that names the folder where the user's own files take the presets' places, with
    // the home folder as "~".
    static QString folderSentence(const QString &folder);

private:
    void evaluate();

    BackgroundSounds &m_sounds;
    QComboBox *m_picker = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_play = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_folderNote = nullptr;
};
