#include "services/usage/webhelper/PerplexitySession.h"

#include "services/usage/webhelper/SignInWindow.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPromise>
#include <QRandomGenerator>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <chrono>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto sessionPoll = 150ms;
// How long a read waits for the home page it loads.
constexpr auto sessionLoadWait = 15s;
// The request of the home page itself.
constexpr auto sessionLoadLimit = 60s;
// The page script aborts its fetch after 12 s; a page that navigates away meanwhile takes the
// script's answer with it, so the read stops looking a little later.
constexpr auto sessionScriptWait = 15s;
// One evaluation in the page; the renderer answers at once unless it is stuck.
constexpr auto sessionEvaluationLimit = 10s;

const QString sessionSignInHint = u"Sign in to Perplexity, then return to your widget and refresh."_s;
const QString sessionLoadFailure = u"Perplexity could not load. Check your connection."_s;

// The page's console may print anything the page holds; none of it belongs in a log.
class SessionPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
};

QString sessionJsString(const QString &text)
{
    // A JSON array of one string is a valid script literal once its brackets are taken off.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Starts the usage fetch in the page and returns true at once: runJavaScript does not wait for
// promises, so the fetch leaves its outcome in the global `slot`, which the read polls.
QString sessionStartScript(const QString &origin, const QString &slot)
{
    return uR"((() => {
    const slot = %2;
    window[slot] = null;
    (async () => {
        if (window.location.origin !== %1) {
            throw new Error('Wrong account page');
        }
        const controller = new AbortController();
        const timer = setTimeout(() => controller.abort(), 12000);
        try {
            const response = await fetch('/rest/rate-limit/all', {
                credentials: 'same-origin',
                mode: 'same-origin',
                redirect: 'error',
                signal: controller.signal,
                headers: { 'Accept': 'application/json' },
            });
            const text = await response.text();
            if (text.length > 1048576) {
                throw new Error('Response too large');
            }
            return JSON.stringify({ status: response.status, body: text });
        } finally {
            clearTimeout(timer);
        }
    })().then(
        (value) => { window[slot] = { done: true, value: value }; },
        () => { window[slot] = { done: true, failed: true }; });
    return true;
})())"_s.arg(sessionJsString(origin), sessionJsString(slot));
}

QJsonObject sessionOutcome(const QString &outcome)
{
    return QJsonObject { { u"outcome"_s, outcome } };
}

} // namespace

PerplexitySession::PerplexitySession(const QUrl &origin, const QString &profileFolder,
                                     PagePreparation preparation, QObject *parent)
    : QObject(parent)
    , m_origin(origin)
    , m_originText(origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                   | QUrl::StripTrailingSlash))
    , m_profileFolder(profileFolder)
    , m_preparation(std::move(preparation))
    , m_message(sessionSignInHint)
{
    m_loadLimit.setSingleShot(true);
    m_loadLimit.setInterval(sessionLoadLimit);
    connect(&m_loadLimit, &QTimer::timeout, this, [this] {
        if (m_page) {
            m_page->triggerAction(QWebEnginePage::Stop);
        }
        navigationEnded(false);
    });
}

// The window and the page go before the profile they use.
PerplexitySession::~PerplexitySession()
{
    m_window.reset();
    m_page.reset();
}

QWebEnginePage &PerplexitySession::page()
{
    if (!m_page) {
        // A named profile is a persistent one. Session cookies are kept too: the helper comes and
        // goes, and a sign-in must outlast it.
        m_profile = std::make_unique<QWebEngineProfile>(u"Perplexity"_s);
        m_profile->setPersistentStoragePath(m_profileFolder);
        m_profile->setCachePath(m_profileFolder + u"/Cache"_s);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        m_page = std::make_unique<SessionPage>(m_profile.get());
        connect(m_page.get(), &QWebEnginePage::loadFinished, this, &PerplexitySession::navigationEnded);
        if (m_preparation) {
            m_preparation(*m_page);
        }
    }
    return *m_page;
}

void PerplexitySession::loadHome()
{
    m_loading = true;
    m_loadLimit.start();
    QUrl home = m_origin;
    home.setPath(u"/"_s);
    page().load(QWebEngineHttpRequest(home));
}

void PerplexitySession::navigationEnded(bool succeeded)
{
    m_loadLimit.stop();
    m_loading = false;
    if (!succeeded && m_message != sessionLoadFailure) {
        m_message = sessionLoadFailure;
        Q_EMIT messageChanged();
    }
}

bool PerplexitySession::showsAPage()
{
    // The page takes its address only once a load commits: a load under way counts as shown.
    return m_loading || !page().url().isEmpty();
}

bool PerplexitySession::isServicePage(const QUrl &url) const
{
    return url.scheme() == u"https"_s && url.host() == m_origin.host() && url.port() == m_origin.port();
}

QCoro::Task<QVariant> PerplexitySession::evaluate(const QString &script)
{
    // Answered once: by the page, or empty when the page does not answer in time.
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    const auto answer = [promise](const QVariant &result) {
        if (!promise->future().isFinished()) {
            promise->addResult(result);
            promise->finish();
        }
    };
    page().runJavaScript(script, QWebEngineScript::MainWorld, answer);
    QTimer::singleShot(sessionEvaluationLimit, this, [answer] { answer(QVariant()); });
    co_return co_await promise->future();
}

QCoro::Task<QJsonObject> PerplexitySession::read()
{
    const QPointer<PerplexitySession> guard(this);
    if (!showsAPage()) {
        loadHome();
    }
    const QDeadlineTimer loadDeadline(sessionLoadWait);
    while (m_loading) {
        if (loadDeadline.hasExpired()) {
            co_return sessionOutcome(u"notConnected"_s);
        }
        co_await QCoro::sleepFor(sessionPoll);
        if (!guard) {
            co_return QJsonObject();
        }
    }
    if (!isServicePage(page().url())) {
        co_return sessionOutcome(u"notConnected"_s);
    }

    const QString slot
        = u"__halvorn_usage_"_s + QString::number(QRandomGenerator::system()->generate64(), 16);
    const QVariant started = co_await evaluate(sessionStartScript(m_originText, slot));
    if (!guard) {
        co_return QJsonObject();
    }
    if (started != QVariant(true)) {
        co_return sessionOutcome(u"scriptFailed"_s);
    }
    const QString look = u"window[%1]"_s.arg(sessionJsString(slot));
    const QDeadlineTimer scriptDeadline(sessionScriptWait);
    while (!scriptDeadline.hasExpired()) {
        co_await QCoro::sleepFor(sessionPoll);
        if (!guard) {
            co_return QJsonObject();
        }
        const QVariantMap state = (co_await evaluate(look)).toMap();
        if (!guard) {
            co_return QJsonObject();
        }
        if (!state.value(u"done"_s).toBool()) {
            continue;
        }
        page().runJavaScript(u"delete window[%1]"_s.arg(sessionJsString(slot)), QWebEngineScript::MainWorld);
        if (state.value(u"failed"_s).toBool()) {
            co_return sessionOutcome(u"scriptFailed"_s);
        }
        QJsonObject answer = sessionOutcome(u"answer"_s);
        answer.insert(u"result"_s, QJsonValue::fromVariant(state.value(u"value"_s)));
        co_return answer;
    }
    co_return sessionOutcome(u"scriptFailed"_s);
}

void PerplexitySession::showSignIn(const QJsonObject &colours)
{
    if (!m_window) {
        auto *view = new QWebEngineView;
        view->setPage(&page());
        m_window = std::make_unique<SignInWindow>(m_origin.host(), view);
        m_window->setMessage(m_message);
        connect(this, &PerplexitySession::messageChanged, m_window.get(),
                [this] { m_window->setMessage(m_message); });
        connect(m_window.get(), &SignInWindow::closed, this, &PerplexitySession::signInClosed);
    }
    // In the dock's colours as they are now: the window outlives a change of appearance.
    m_window->follow(colours);
    if (!showsAPage()) {
        loadHome();
    }
    m_window->bringForward();
}

bool PerplexitySession::isSignInShown() const
{
    return m_window && m_window->isVisible();
}
