#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

// A media player on the session bus for the tests, on a bus connection of its own, under
// "org.mpris.MediaPlayer2.<name>". It answers the MPRIS player interface and its properties
// from the fields below, records every command, and can hold its answers to property reads
// until released, like a player that hangs.
class FakeMprisPlayer : public QDBusVirtualObject
{
    Q_OBJECT

public:
    explicit FakeMprisPlayer(const QString &name, const QString &playbackStatus = QStringLiteral("Playing"));
    ~FakeMprisPlayer() override;

    bool isRegistered() const { return m_registered; }
    QString busName() const { return m_busName; }

    // A track: its id is "/track/1" unless given.
    void setTrack(const QString &title, const QString &artist, const QString &album,
                  qint64 lengthMicroseconds, const QString &artUrl = QString(),
                  const QString &trackId = QStringLiteral("/track/1"));
    // Announces the named properties with PropertiesChanged.
    void announce(const QStringList &names);

    QString status;
    QVariantMap metadata;
    qint64 position = 0;
    double rate = 1;

    // "PlayPause", "Next", "Previous", "SetPosition /track/1 95000000", "Seek -5000000".
    QStringList calls;
    // How many times all the player's properties were read.
    int readings = 0;
    // How many property requests arrived, held ones included.
    int asked = 0;

    // While held, property reads are answered only on release().
    void hold() { m_holding = true; }
    void release();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

Q_SIGNALS:
    void called(const QString &call);
    void read();

private:
    QVariantMap properties() const;
    void answer(const QDBusMessage &message);

    QString m_busName;
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
    bool m_holding = false;
    QList<QDBusMessage> m_held;
};
