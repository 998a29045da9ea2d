/*
 * Runs one widget's OAuth sign-in from the button press to the stored credential.
 * connectInBrowser() gives each attempt a fresh id and starts run(), a coroutine that waits three
 * times: for the browser's code, for the token answer and for the keyring. While it waits, the
 * form may be cancelled, restarted or destroyed, so after each wait it asks isCurrent() before
 * touching members or going on. The id in m_attempt is the shared state that decides this:
 * clearing or replacing it disowns the older run, which then ends without changing message, flags
 * or widget.
 */
#include "services/connection/OAuthSignIn.h"

#include "model/common/DomainError.h"
#include "platform/Clock.h"
#include "services/ServicesLog.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthContract.h"
#include "services/connection/OAuthLoopback.h"
#include "services/connection/OAuthRecord.h"
#include "services/connection/OAuthTokens.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectProvider.h"

using namespace Qt::StringLiterals;

OAuthSignIn::OAuthSignIn(const QUuid &widget, OAuthProvider provider, Environment environment,
                         QObject *parent)
    : QObject(parent)
    , m_widget(widget)
    , m_provider(provider)
    , m_environment(std::move(environment))
{
}

OAuthSignIn::~OAuthSignIn()
{
    // The form went away: its sign-in ends and writes nothing.
    m_attempt.reset();
    // The attempt is cleared first because the guard in run() still sees this object until
    // QObject's own destructor runs. If stop() wakes the coroutine at once, isCurrent() already
    // says no.
    if (m_loopback) {
        m_loopback->stop(std::make_exception_ptr(TaskCancelled {}));
    }
}

void OAuthSignIn::setClientID(const QString &text)
{
    // Unchanged text emits nothing, so a form that answers changed() by writing the field back
    // does not loop.
    if (text != m_clientID) {
        m_clientID = text;
        Q_EMIT changed();
    }
}

void OAuthSignIn::setClientSecret(const QString &text)
{
    if (text != m_clientSecret) {
        m_clientSecret = text;
        Q_EMIT changed();
    }
}

bool OAuthSignIn::canConnect() const
{
    // Only TikTok needs a secret here; for other providers the client ID alone is enough.
    return !m_connecting && !m_clientID.isEmpty()
        && (m_provider != OAuthProvider::tiktok || !m_clientSecret.isEmpty());
}

// Tests the guard before following it. An empty m_attempt equals no id, so after cancel() this is
// false for every run.
bool OAuthSignIn::isCurrent(const QPointer<OAuthSignIn> &guard, const QUuid &attempt)
{
    return guard && guard->m_attempt == attempt;
}

void OAuthSignIn::logUnexpectedFailure()
{
    qCWarning(lcConnection) << "sign-in ended by an unexpected failure";
}

void OAuthSignIn::setMessage(const QString &text)
{
    // Emits even when the text is the same: connectInBrowser() and cancel() set m_connecting just
    // before and rely on this signal to announce it.
    m_message = text;
    Q_EMIT changed();
}

void OAuthSignIn::connectInBrowser()
{
    const QUuid attempt = QUuid::createUuid();
    if (m_loopback) {
        m_loopback->deleteLater();
    }
    m_loopback = new OAuthLoopback(*m_environment.clock, this);
    m_attempt = attempt;
    m_connecting = true;
    setMessage(u"Complete sign-in in your browser."_s);
    // The coroutine starts running inside this call, so id, flag and message must be set before
    // it; an early failure then replaces the browser message. It gets copies of both fields, so
    // later typing does not affect it. Dropping the task object does not stop it.
    QCoro::Task<> running = run(attempt, m_loopback, m_clientID, m_clientSecret);
}

void OAuthSignIn::cancel()
{
    m_attempt.reset();
    if (m_loopback) {
        m_loopback->stop(std::make_exception_ptr(TaskCancelled {}));
    }
    // Reset here because the disowned run() skips its own cleanup.
    m_connecting = false;
    setMessage(u"Sign-in cancelled."_s);
}

QCoro::Task<> OAuthSignIn::run(QUuid attempt, QPointer<OAuthLoopback> loopback, QString clientID,
                               QString clientSecret)
{
    const QPointer<OAuthSignIn> guard(this);
    const OAuthEndpoints endpoints = m_environment.endpoints(m_provider);
    const OAuthProvider provider = m_provider;
    try {
        const QString state = OAuthContract::random();
        const QString verifier = OAuthContract::random();
        // The same redirect goes into the authorization page and the later code exchange, since
        // OAuth requires the two to match. The verifier likewise serves both steps.
        const QUrl redirect = loopback->start(OAuthProviders::loopbackPort(provider), state);
        if (!isCurrent(guard, attempt)) {
            throw TaskCancelled {};
        }
        const QUrl page = ProviderData::url(
            endpoints.authorization,
            OAuthContract::authorizationFields(provider, clientID, redirect, state, verifier));
        if (!m_environment.openBrowser(page)) {
            throw DomainError::invalid(u"The browser could not be opened."_s);
        }
        QCoro::Task<QString> waiting = loopback->code();
        const QString code = co_await waiting;
        if (!isCurrent(guard, attempt)) {
            throw TaskCancelled {};
        }
        QCoro::Task<QJsonValue> exchange = OAuthContract::post(
            endpoints.token,
            OAuthContract::codeForm(provider, code, clientID, clientSecret, redirect, verifier),
            m_environment.clock);
        const QJsonValue answer = co_await exchange;
        if (!isCurrent(guard, attempt)) {
            throw TaskCancelled {};
        }
        const OAuthRecord record = OAuthContract::record(answer, provider, clientID, clientSecret,
                                                         std::nullopt, m_environment.clock->now());
        // The widget as it is stored now, in whichever profile: edits made meanwhile stay, and a
        // widget deleted meanwhile gets no keyring item.
        const std::optional<DockWidget> stored = m_environment.storedWidget(m_widget);
        if (!stored) {
            throw TaskCancelled {};
        }
        // Every kind that signs in with OAuth has its direct provider.
        const std::optional<DirectProvider> direct = DirectProvider::match(stored->kind);
        if (!direct) {
            throw DomainError::invalid(u"This widget cannot be connected through the browser."_s);
        }
        const DockWidget connected = direct->configured(*stored);
        // Held locally because the removal below may run after this object is gone. The keychain
        // itself must outlive the coroutine.
        Keychain *const keychain = m_environment.keychain;
        // Named after the configured widget, the one apply() receives, so that a later lookup by
        // that widget finds this record.
        const QString account = Keychain::account(connected);
        const QString saved = QString::fromUtf8(record.toJson());
        QCoro::Task<> saving = keychain->save(saved, account);
        co_await saving;
        if (!isCurrent(guard, attempt)) {
            // Cancelled, or closed, while the keyring took its time: the record goes again, unless
            // a later sign-in has written its own meanwhile, and the widget stays as it was.
            QCoro::Task<bool> removing = keychain->replace(account, saved, QString());
            co_await removing;
            throw TaskCancelled {};
        }
        // Comes only after the save succeeded: a keyring failure throws past it and leaves the
        // widget as it was.
        m_environment.apply(connected);
        m_clientSecret.clear();
        setMessage(u"Connected. Offline access is saved in the keyring."_s);
    } catch (const TaskCancelled &) {
        if (isCurrent(guard, attempt)) {
            setMessage(u"Sign-in cancelled."_s);
        }
    } catch (const DomainError &error) {
        if (isCurrent(guard, attempt)) {
            setMessage(error.message());
        }
    } catch (const std::exception &) {
        // Nothing else is expected; the sentence must not carry what a library put in it.
        logUnexpectedFailure();
        if (isCurrent(guard, attempt)) {
            setMessage(u"Sign-in failed. Try again."_s);
        }
    }
    // Reached after success and failure alike. The pointer is null if the listener was already
    // deleted.
    if (loopback) {
        loopback->stop(std::make_exception_ptr(TaskCancelled {}));
    }
    // Asked again because a slot on changed() may have cancelled or closed the form. A superseded
    // run must not clear the newer attempt's flag.
    if (isCurrent(guard, attempt)) {
        m_connecting = false;
        m_attempt.reset();
        Q_EMIT changed();
    }
}
