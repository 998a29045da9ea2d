#pragma once

#include "platform/SoundServer.h"

#include <QPointer>

// A sound server that is never reached: for offscreen renders and previews, which start nothing
// and leave nothing behind. It has no streams and no devices, and every write ends as a lost
// connection.
class UnreachableSoundServer : public SoundServer
{
    Q_OBJECT

public:
    using SoundServer::SoundServer;

    State state() const override { return State::failed; }
    quint64 connection() const override { return 0; }
    quint32 cookie() const override { return 0; }
    const QList<SoundStream> &streams() const override { return m_streams; }

    void setVolume(quint32, const QList<quint32> &, QObject *context, Done done) override
    {
        answerLater(context, [done = std::move(done)] { done(connectionLost); });
    }

    void setMute(quint32, bool, QObject *context, Done done) override
    {
        answerLater(context, [done = std::move(done)] { done(connectionLost); });
    }

    void rememberOwnVolume(quint32, const QList<quint32> &, QObject *context, std::function<void()> done) override
    {
        answerLater(context, std::move(done));
    }
    void forgetOwnVolume(quint32) override {}
    void putBackOwnVolume(const QString &, const QList<quint32> &, const QList<quint32> &, QObject *context,
                          std::function<void()> done) override
    {
        answerLater(context, std::move(done));
    }

    const QList<SoundDevice> &devices() const override { return m_devices; }
    QString defaultSink() const override { return {}; }
    QString defaultSource() const override { return {}; }

    void setDefaultDevice(bool, const QString &, QObject *context, Done done) override
    {
        answerLater(context, [done = std::move(done)] { done(connectionLost); });
    }

    void setDeviceVolume(bool, quint32, const QList<quint32> &, QObject *context, Done done) override
    {
        answerLater(context, [done = std::move(done)] { done(connectionLost); });
    }

    void setDeviceMute(bool, quint32, bool, QObject *context, Done done) override
    {
        answerLater(context, [done = std::move(done)] { done(connectionLost); });
    }

    void sync(QObject *context, std::function<void(bool ok)> done) override
    {
        answerLater(context, [done = std::move(done)] { done(false); });
    }

    void reconnect() override { }
    void keepConnected(bool) override { }

private:
    // Answers come on a later turn of the event loop, as a real server's would.
    static void answerLater(QObject *context, std::function<void()> answer)
    {
        if (context) {
            QMetaObject::invokeMethod(context, std::move(answer), Qt::QueuedConnection);
        }
    }

    QList<SoundStream> m_streams;
    QList<SoundDevice> m_devices;
};
