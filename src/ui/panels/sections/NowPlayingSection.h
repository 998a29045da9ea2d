#pragma once

#include "services/media/MediaSource.h"
#include "ui/theme/TabularLabel.h"

#include <QWidget>
#include <optional>

class BoundedScroll;
class BrowserVideoControls;
class MediaService;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class Spinner;
class ToneLabel;
class TransportButton;
class WidgetPanel;

// The now-playing panel: the source to follow and its connection, the artwork, title and
// artist of what plays, seeking, the transport buttons, the media service's error and a word
// on how the chosen source is read. It keeps no playback state: it draws the service and sends
// every action there. Its own state is the source in the picker and the position of a seek
// drag under way. The YouTube video widget's panel lists the browsers only, shows the live video
// controls instead of the artwork, and scrolls once it is taller than videoScrollLimit.
class NowPlayingSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int videoScrollLimit = 440;

    explicit NowPlayingSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The source the picker holds.
    MediaSource selected() const { return m_selected; }
    void select(MediaSource source);

    // The connect button: refreshes the followed source when the picker holds it, else
    // connects to the picker's source.
    void connectOrRefresh();

    QComboBox *picker() const { return m_picker; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    Spinner *busy() const { return m_busy; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *artistLabel() const { return m_artist; }
    QWidget *seekBlock() const { return m_seekBlock; }
    QSlider *slider() const { return m_slider; }
    QLabel *positionLabel() const { return m_position; }
    QLabel *durationLabel() const { return m_duration; }
    QWidget *transport() const { return m_transport; }
    QAbstractButton *previousButton() const;
    QAbstractButton *playButton() const;
    QAbstractButton *nextButton() const;
    ToneLabel *errorLabel() const { return m_error; }
    QLabel *helpLabel() const { return m_help; }
    // The live video section and the scroll view around the panel: the video widget's panel only.
    BrowserVideoControls *videoControls() const { return m_videoControls; }
    BoundedScroll *scroll() const { return m_scroll; }

    // The help text for a source.
    static QString help(MediaSource source);

protected:
    // Each time the panel appears, the picker takes the followed source (a browser for the
    // video widget).
    void showEvent(QShowEvent *event) override;

private:
    // The source the picker takes when the panel appears.
    MediaSource shownSource() const;
    void evaluate();
    void sliderChanged(int value);
    void seekTo(double seconds);

    WidgetPanel &m_panel;
    MediaService &m_media;
    bool m_video;
    MediaSource m_selected = MediaSource::system;
    // The target of a seek drag under way, in seconds.
    std::optional<double> m_seeking;
    // Set while the slider is moved to the service's position, which is no seek.
    bool m_following = false;

    QComboBox *m_picker;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    Spinner *m_busy;
    QWidget *m_artwork = nullptr;
    BrowserVideoControls *m_videoControls = nullptr;
    BoundedScroll *m_scroll = nullptr;
    QLabel *m_title;
    QLabel *m_artist;
    QWidget *m_seekBlock;
    QSlider *m_slider;
    TabularLabel *m_position;
    TabularLabel *m_duration;
    QWidget *m_transport;
    TransportButton *m_previous;
    TransportButton *m_play;
    TransportButton *m_next;
    ToneLabel *m_error;
    QLabel *m_help;
};
