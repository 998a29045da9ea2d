#pragma once

#include "platform/MediaPlayerBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The desktop's media players over MPRIS on the session bus.
class MprisBus : public MediaPlayerBus
{
    Q_OBJECT

public:
    // The bus names every MPRIS player takes start with this.
    static constexpr QLatin1StringView namePrefix { "org.mpris.MediaPlayer2." };

    explicit MprisBus(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~MprisBus() override;

    bool isConnected() const override { return m_bus.isConnected(); }
    PlayerAnswer<QStringList> players(std::chrono::milliseconds timeout) override;
    PlayerAnswer<QVariantMap> properties(const QString &player, std::chrono::milliseconds timeout) override;
    QList<PlayerAnswer<QVariantMap>> propertiesOfEach(const QStringList &players,
                                                      std::chrono::milliseconds timeout) override;
    std::optional<PlayerFailure> send(const QString &player, Command command,
                                      std::chrono::milliseconds timeout) override;
    std::optional<PlayerFailure> setPosition(const QString &player, const QString &trackId,
                                             qint64 microseconds, std::chrono::milliseconds timeout) override;
    std::optional<PlayerFailure> seek(const QString &player, qint64 microseconds,
                                      std::chrono::milliseconds timeout) override;
    void setWatching(bool watching) override;

    // A value as the bus delivered it, in plain Qt values: structures and arrays become lists
    // (string lists when every item is text), dictionaries maps with text keys, object paths
    // and signatures text, variants their content.
    static QVariant plain(const QVariant &value);

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);
    void seeked(qlonglong position);
    void nameOwnerChanged(const QString &name, const QString &before, const QString &after);

private:
    // The answer to the question, an error, or an invalid message when it was given up.
    QDBusMessage ask(const QDBusMessage &question, std::chrono::milliseconds timeout) const;
    std::optional<PlayerFailure> callPlayer(const QString &player, const QString &method,
                                            const QVariantList &arguments, std::chrono::milliseconds timeout);

    QDBusConnection m_bus;
    bool m_watching = false;
};
