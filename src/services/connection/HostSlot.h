#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// A place among the requests of this thread open to one host (scheme, name and port): at most
// four at a time, so a row of widgets of one service never opens more connections to it than
// that service expects of one client. The others wait their turn in the order they asked.
class HostSlot : public QObject
{
    Q_OBJECT

public:
    static constexpr int perHost = 4;

    // Asks for a place; `granted` runs once this slot has one: at once when the host has a free
    // place, else from the event loop when an earlier request to it gives its place back.
    HostSlot(const QUrl &url, std::function<void()> granted);
    // Gives the place back, or leaves the queue when the turn had not come.
    ~HostSlot() override;

    bool isGranted() const { return m_granted; }

    // The host a place is counted for: "https://example.com:443".
    static QString hostOf(const QUrl &url);

    struct Host;

private:
    // Hands the host's free places to the slots that waited longest.
    static void admit(Host &host);

    const QString m_host;
    std::function<void()> m_onGranted;
    bool m_granted = false;
};
