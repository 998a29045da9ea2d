#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/OAuthProvider.h"
#include "services/connection/OAuthRecord.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;
class Keychain;

// The refresh of one keyring account in flight; its waiters resume on `finished`.
class OAuthRefreshFlight : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    std::optional<OAuthRecord> record;
    std::exception_ptr error;

Q_SIGNALS:
    void finished();
};

// Hands out a widget's credential: a plain credential as stored, or the access token of a
// browser sign-in, refreshed first when 60 seconds or less remain. At most one refresh runs per
// keyring account, however many readers ask. Each holder stays on the thread it was made on.
class OAuthTokens : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds refreshMargin { 60 };
    using Endpoints = std::function<OAuthEndpoints(OAuthProvider)>;

    explicit OAuthTokens(Clock &clock, Endpoints endpoints = &OAuthEndpoints::of, QObject *parent = nullptr);
    ~OAuthTokens() override;

    // The holder of the calling thread, on the system clock and the providers' own addresses.
    static OAuthTokens &shared();

    // The widget's credential, or none when the keyring holds nothing for it. Throws the
    // keyring's DomainError, "This saved sign-in belongs to a different provider.", the token
    // endpoint's and the record's errors, or TaskCancelled when the widget was signed in
    // again or removed while its refresh ran.
    QCoro::Task<std::optional<QString>> token(DockWidget widget, Keychain &keychain);

private:
    QCoro::Task<> refresh(std::shared_ptr<OAuthRefreshFlight> flight, OAuthRecord record, QString account,
                          QString text, Keychain *keychain);

    Clock &m_clock;
    Endpoints m_endpoints;
    QHash<QString, std::shared_ptr<OAuthRefreshFlight>> m_refreshing;
};
