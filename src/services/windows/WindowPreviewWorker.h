#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <atomic>

class WindowCapture;

// One window to take a picture of: its row key and its X id.
struct PreviewRequest
{
    QString id;
    quint32 number = 0;
};

// Takes pictures of windows, one after another, on the thread it lives on, so reading pixels
// never holds up the main thread. A job stops before its next window once a later job was
// started or the jobs were stopped.
class WindowPreviewWorker : public QObject
{
    Q_OBJECT

public:
    explicit WindowPreviewWorker(WindowCapture &capture, QObject *parent = nullptr);

    // The job whose pictures are still wanted; any thread.
    void setLatest(int job) { m_latest.store(job); }
    // Reads the windows' pictures in order, on the worker's thread.
    void capture(int job, const QUuid &generation, const QList<PreviewRequest> &windows);

Q_SIGNALS:
    // One window's picture, its size chosen by the window's shape.
    void captured(int job, const QUuid &generation, const QString &id, const QImage &picture);
    // The job ended early: a picture could not be read. The sentence says what happened.
    void failed(int job, const QUuid &generation, const QString &message);

private:
    WindowCapture &m_capture;
    std::atomic<int> m_latest { 0 };
};
