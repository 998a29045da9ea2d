#pragma once

#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Cancellation;
class Clock;
class WebHelperClient;

// Reads the remaining Perplexity allowances through the user's own signed-in web session. The
// session lives in the web helper (a program of its own, so the dock never maps the web engine):
// a read asks it to run a short script in the service's page, which fetches the usage document
// with the page's cookies and hands back only its status and text. The user signs in in the
// helper's sign-in window. Main thread only; one read at a time.
class PerplexityUsage : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        // The web helper program.
        QString helper;
        // The web profile's folder in the data folder; the helper keeps it the owner's alone.
        QString profileFolder;
        // The service's HTTPS origin: scheme and host (tests add a port).
        QString origin = QStringLiteral("https://www.perplexity.ai");
        // How long the helper stays without work; empty leaves it its own time.
        std::optional<int> helperIdleSeconds;
    };

    // Starts nothing: the helper starts with the first read or sign-in.
    PerplexityUsage(Clock &clock, Setup setup, QObject *parent = nullptr);
    ~PerplexityUsage() override;

    // The web helper beside the running program.
    static QString helperBesideProgram();
    // Whether a running program (its path or file name) is this program's web helper: its windows
    // are this program's own, though a process of its own shows them.
    static bool isHelperProgram(const QString &executable);

    // The widget's allowances. Throws DomainError with the sentence the widget shows,
    // ServiceHTTPError for a usage answer outside 200 to 299, and TaskCancelled once
    // `cancellation` is cancelled.
    QCoro::Task<RemoteValue> read(std::shared_ptr<Cancellation> cancellation = {});
    // Opens the sign-in window (in the helper), loading the service's home page when the session
    // shows no page yet.
    void showSignIn();
    // Why the window of the last sign-in could not be opened, for the user; empty while it opens
    // or opened.
    const QString &signInProblem() const { return m_signInProblem; }

    // What the page script handed back: a text holding {"status": whole number, "body": text}.
    static RemoteValue interpret(const QJsonValue &result, const QDateTime &now);
    // The usage document: remaining counts, at the top level or under "rate_limits".
    static RemoteValue decode(const QJsonValue &document, const QDateTime &now);

    // The helper's end in the dock, for tests that watch the process.
    WebHelperClient &helper();

Q_SIGNALS:
    void signInChanged();

private:
    QCoro::Task<> askToShowSignIn();
    void setSignInProblem(const QString &problem);

    Clock &m_clock;
    Setup m_setup;
    std::unique_ptr<WebHelperClient> m_helper;
    bool m_busy = false;
    QString m_signInProblem;
};
