#pragma once

#include <QObject>
#include <QString>
#include <optional>

// What the running Zoom meeting offers: participant count, duration and a status sentence.
// Main thread only.
class ZoomMeetingService : public QObject
{
    Q_OBJECT

public:
    // Reads nothing.
    explicit ZoomMeetingService(QObject *parent = nullptr);

    // The user's consent to reading Zoom; set by the panel, cleared only by disconnectMeeting().
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
    // A reading of Zoom is running.
    bool isLoading() const { return m_loading; }
    const std::optional<int> &participants() const { return m_participants; }
    const std::optional<QString> &duration() const { return m_duration; }
    // The status sentence; empty when there is nothing to report.
    const QString &error() const { return m_error; }

    // Stops following Zoom and publishes the disconnected, empty state.
    void disconnectMeeting();
    // Returns at once. Zoom's meeting controls are not read yet, so nothing new is published.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    bool m_connected = false;
    bool m_loading = false;
    std::optional<int> m_participants;
    std::optional<QString> m_duration;
    QString m_error;
};
