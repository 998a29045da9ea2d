#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/OAuthProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class Clock;
class Keychain;
class OAuthLoopback;

// One widget's browser sign-in, as its connect form runs it: a loopback listener, the provider's
// page in the browser, the code exchanged for tokens, the record saved in the keyring and the
// widget switched to its provider's address. Only the newest attempt may write anything; the
// widget is configured as it is stored when the tokens arrive, so edits made meanwhile stay.
// Main thread only.
class OAuthSignIn : public QObject
{
    Q_OBJECT

public:
    // What the sign-in reaches outside itself.
    struct Environment
    {
        Keychain *keychain = nullptr;
        Clock *clock = nullptr;
        // Hands the authorization page to the browser; false when it could not.
        std::function<bool(const QUrl &)> openBrowser;
        // The widget with the id in any profile, as stored now.
        std::function<std::optional<DockWidget>(const QUuid &)> storedWidget;
        // Stores the connected widget and starts its first refresh.
        std::function<void(const DockWidget &)> apply;
        std::function<OAuthEndpoints(OAuthProvider)> endpoints = &OAuthEndpoints::of;
    };

    OAuthSignIn(const QUuid &widget, OAuthProvider provider, Environment environment,
                QObject *parent = nullptr);
    ~OAuthSignIn() override;

    OAuthProvider provider() const { return m_provider; }
    QString clientID() const { return m_clientID; }
    void setClientID(const QString &text);
    QString clientSecret() const { return m_clientSecret; }
    void setClientSecret(const QString &text);
    // The status line; empty hides it.
    QString message() const { return m_message; }
    bool isConnecting() const { return m_connecting; }
    // Whether "Connect in Browser…" may be pressed: the fields as typed, blanks counting as text.
    bool canConnect() const;

    // Starts a sign-in with the fields as typed.
    void connectInBrowser();
    // Abandons the current sign-in; nothing it would still learn is kept.
    void cancel();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(QUuid attempt, QPointer<OAuthLoopback> loopback, QString clientID,
                      QString clientSecret);
    void setMessage(const QString &text);
    // Whether the form still exists and the attempt is still its newest.
    static bool isCurrent(const QPointer<OAuthSignIn> &guard, const QUuid &attempt);
    static void logUnexpectedFailure();

    QUuid m_widget;
    OAuthProvider m_provider;
    Environment m_environment;
    QString m_clientID;
    QString m_clientSecret;
    QString m_message;
    bool m_connecting = false;
    std::optional<QUuid> m_attempt;
    QPointer<OAuthLoopback> m_loopback;
};
