#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A live picture of the video playing in a browser tab, fed by the media service's readings.
// Main thread only.
class BrowserVideoPreview : public QObject
{
    Q_OBJECT

public:
    // Captures nothing until the user switches it on.
    explicit BrowserVideoPreview(QObject *parent = nullptr);

    // The user has the preview switched on.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Status or failure text shown with the preview; empty when there is none.
    const QString &error() const { return m_error; }
    void setError(const QString &error);
    // The latest frame: the video part of the window only. Null when there is none.
    const QImage &image() const { return m_image; }

    // Stops the capture and drops the picture; leaves `enabled` and `error` as they are. No
    // capture is ever started yet, so only the picture can be left to drop.
    void clear();

Q_SIGNALS:
    void changed();

private:
    bool m_enabled = false;
    QString m_error;
    QImage m_image;
};
