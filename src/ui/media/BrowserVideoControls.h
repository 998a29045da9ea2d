#pragma once

#include <QWidget>

class BrowserVideoImage;
class BrowserVideoPreview;
class MediaService;
class QPushButton;
class ToneLabel;

// The live video section of the YouTube widget's panel: while the preview is on, its picture
// (150 points high) and a button that stops it; while off, the button that switches it on,
// usable only with a browser connected. Below, always, what the preview does with the screen,
// and the preview's message in orange when there is one. It keeps no state: it shows the
// preview and the media service.
class BrowserVideoControls : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pictureHeight = 150;

    BrowserVideoControls(MediaService &media, BrowserVideoPreview &preview, QWidget *parent = nullptr);

    // Switches the preview on and, once on, starts it from the current reading at once.
    void enablePreview();
    // Stops the preview and switches it off, with no message.
    void stopPreview();

    BrowserVideoImage *picture() const { return m_picture; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *enableButton() const { return m_enable; }
    ToneLabel *explanationLabel() const { return m_explanation; }
    ToneLabel *errorLabel() const { return m_error; }

    static QString explanation();

private:
    void evaluate();

    MediaService &m_media;
    BrowserVideoPreview &m_preview;
    BrowserVideoImage *m_picture;
    QPushButton *m_stop;
    QPushButton *m_enable;
    ToneLabel *m_explanation;
    ToneLabel *m_error;
};
