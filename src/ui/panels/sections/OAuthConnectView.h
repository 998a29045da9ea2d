#pragma once

#include "services/connection/OAuthProvider.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class AppStore;
class Clock;
class OAuthSignIn;
class QLabel;
class QLineEdit;
class QPushButton;
struct DockWidget;

// The sign-in form of a Gmail, Dropbox or TikTok widget: the user's own OAuth client, then
// "Connect in Browser…", which runs the sign-in and reports in the status line. The form starts
// empty each time it is shown; closing it abandons a sign-in in progress.
class OAuthConnectView : public QWidget
{
    Q_OBJECT

public:
    // What the form reaches besides the store; tests put fakes here.
    struct Reach
    {
        std::function<bool(const QUrl &)> openBrowser;
        std::function<OAuthEndpoints(OAuthProvider)> endpoints = &OAuthEndpoints::of;
        // The system clock when none.
        Clock *clock = nullptr;
    };

    OAuthConnectView(AppStore &store, const DockWidget &widget, OAuthProvider provider,
                     QWidget *parent = nullptr);
    OAuthConnectView(AppStore &store, const DockWidget &widget, OAuthProvider provider, Reach reach,
                     QWidget *parent = nullptr);
    ~OAuthConnectView() override;

    OAuthSignIn &signIn() const { return *m_signIn; }
    QLineEdit *clientIDField() const { return m_clientID; }
    // None for Dropbox.
    QLineEdit *clientSecretField() const { return m_clientSecret; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *statusLabel() const { return m_status; }

    // The note under the fields, naming what to register with the provider.
    static QString note(OAuthProvider provider);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showState();

    OAuthSignIn *m_signIn;
    QLineEdit *m_clientID;
    QLineEdit *m_clientSecret = nullptr;
    QPushButton *m_connect;
    QPushButton *m_cancel;
    QLabel *m_status;
};
