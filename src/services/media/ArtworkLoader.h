#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class Clock;
class MediaWorker;
class QNetworkReply;
class ScheduledWork;

// Where cover art may come from: HTTPS from a few known hosts, or a file of this machine
// wherever the player keeps it (browsers put theirs in temporary folders, players in the
// cache), read as any file another program names.
struct ArtworkPolicy
{
    // Host names, compared exactly; any port.
    QStringList hosts;

    // Spotify's cover host.
    static ArtworkPolicy standard();

    // Whether an address may be fetched at all: "https" from one of the hosts without a user
    // name, or "file" without a host.
    bool allows(const QUrl &url) const;
};

// Fetches the cover art of a reading: one fetch at a time, each given up after 10 seconds, no
// redirect followed, nothing cached and no cookie sent or kept, the body refused beyond
// 8,000,000 bytes. Only an answer of status 200 whose body is a picture is handed on; every
// other outcome ends silently. A file is read only when it is a regular file within the same
// cap. Main thread only; files are read and pictures checked on the media worker.
class ArtworkLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 largest = 8'000'000;
    static constexpr std::chrono::seconds timeout { 10 };

    ArtworkLoader(Clock &clock, MediaWorker &worker, ArtworkPolicy policy, QObject *parent = nullptr);
    ~ArtworkLoader() override;

    const ArtworkPolicy &policy() const { return m_policy; }

    // Gives up the fetch under way, then fetches the address when the policy allows it.
    // `done` runs on the main thread with the picture's bytes, only if the fetch succeeds and
    // is not given up first.
    void load(const QUrl &url, std::function<void(const QByteArray &)> done);
    // Gives up the fetch under way, if any.
    void cancel();

private:
    void fetch(const QUrl &url);
    void read(const QUrl &url);
    void received();
    void finished();
    // Takes the bytes on the worker and checks that they are a picture, then hands them on
    // unless the fetch was given up meanwhile.
    void hand(std::function<QByteArray()> bytes);

    Clock &m_clock;
    MediaWorker &m_worker;
    ArtworkPolicy m_policy;
    quint64 m_serial = 0;
    std::function<void(const QByteArray &)> m_done;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    std::unique_ptr<ScheduledWork> m_timeout;
};
