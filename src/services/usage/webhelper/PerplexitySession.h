#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QWebEnginePage;
class QWebEngineProfile;
class SignInWindow;

// The signed-in Perplexity session: one persistent profile in the dock's data folder and one page,
// which every read scripts and the sign-in window shows. The program reads no cookie and no
// token: a read sees only what its script in the service's page hands back.
class PerplexitySession : public QObject
{
    Q_OBJECT

public:
    // Called on the page once it exists, before it loads anything.
    using PagePreparation = std::function<void(QWebEnginePage &)>;

    // `origin` is the service's HTTPS origin; its profile lives in `profileFolder`.
    PerplexitySession(const QUrl &origin, const QString &profileFolder, PagePreparation preparation = {},
                      QObject *parent = nullptr);
    ~PerplexitySession() override;

    // The outcome of one read, as the dock receives it: {"outcome": "answer", "result": the page
    // script's value}, {"outcome": "notConnected"} when the service's page is not shown in time,
    // or {"outcome": "scriptFailed"} when the script threw or could not run.
    QCoro::Task<QJsonObject> read();

    // Shows the sign-in window, created the first time, and loads the home page when the page
    // shows nothing yet.
    void showSignIn(const QJsonObject &colours = {});
    bool isSignInShown() const;

    // The line under the web view in the sign-in window.
    const QString &message() const { return m_message; }
    const QUrl &origin() const { return m_origin; }
    // Created on first use.
    QWebEnginePage &page();

Q_SIGNALS:
    void messageChanged();
    // The sign-in window was closed (it is only hidden).
    void signInClosed();

private:
    void loadHome();
    bool showsAPage();
    void navigationEnded(bool succeeded);
    bool isServicePage(const QUrl &url) const;
    QCoro::Task<QVariant> evaluate(const QString &script);

    QUrl m_origin;
    QString m_originText;
    QString m_profileFolder;
    PagePreparation m_preparation;
    QString m_message;
    bool m_loading = false;
    QTimer m_loadLimit;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
    std::unique_ptr<SignInWindow> m_window;
};
