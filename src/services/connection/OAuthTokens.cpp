#include "services/connection/OAuthTokens.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/Keychain.h"
#include "services/connection/OAuthContract.h"
#include "services/connection/PerThread.h"

#include <QUrl>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {

DomainError oauthDifferentProvider()
{
    return DomainError::invalid(u"This saved sign-in belongs to a different provider."_s);
}

} // namespace

OAuthTokens::OAuthTokens(Clock &clock, Endpoints endpoints, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
{
}

OAuthTokens::~OAuthTokens() = default;

OAuthTokens &OAuthTokens::shared()
{
    // One per thread that reads services, as the shared session is: in practice the service
    // thread's. Their writes meet on the keychain's one keyring thread, where a refresh compares
    // and writes as one step.
    thread_local QPointer<OAuthTokens> kept;
    return PerThread::object(kept, [] { return new OAuthTokens(Clock::system()); });
}

QCoro::Task<std::optional<QString>> OAuthTokens::token(DockWidget widget, Keychain &keychain)
{
    const QString account = Keychain::account(widget);
    QCoro::Task<std::optional<QString>> reading = keychain.read(account);
    const std::optional<QString> text = co_await reading;
    if (!text) {
        co_return std::nullopt;
    }
    const std::optional<OAuthRecord> record = OAuthRecord::fromJson(text->toUtf8());
    if (!record || record->type != OAuthRecord::currentType) {
        co_return text;
    }

    const QUrl endpoint(widget.options.value(WidgetOption::endpoint), QUrl::StrictMode);
    const QString expectedHost = QUrl(m_endpoints(record->provider).api).host();
    if (!endpoint.isValid() || endpoint.host().isEmpty() || endpoint.host() != expectedHost
        || OAuthProviders::match(widget.kind) != record->provider) {
        throw oauthDifferentProvider();
    }
    if (record->expires > m_clock.now().addSecs(refreshMargin.count())) {
        co_return record->accessToken;
    }

    std::shared_ptr<OAuthRefreshFlight> flight = m_refreshing.value(account);
    if (!flight) {
        flight = std::make_shared<OAuthRefreshFlight>();
        m_refreshing.insert(account, flight);
        // Runs to its end on its own: a reader that stops waiting does not stop the refresh.
        QCoro::Task<> running = refresh(flight, *record, account, *text, &keychain);
    }
    if (!flight->done) {
        auto finished = qCoro(flight.get(), &OAuthRefreshFlight::finished);
        co_await finished;
    }
    if (flight->error) {
        std::rethrow_exception(flight->error);
    }
    // A copy: the flight's record is shared by every caller that joined it.
    const QString shared = flight->record->accessToken;
    co_return shared;
}

QCoro::Task<> OAuthTokens::refresh(std::shared_ptr<OAuthRefreshFlight> flight, OAuthRecord record,
                                   QString account, QString text, Keychain *keychain)
{
    try {
        QCoro::Task<QJsonValue> posting = OAuthContract::post(m_endpoints(record.provider).token,
                                                              OAuthContract::refreshForm(record), &m_clock);
        const QJsonValue answer = co_await posting;
        const OAuthRecord renewed = OAuthContract::record(answer, record.provider, record.clientID,
                                                          record.clientSecret, record, m_clock.now());
        // Compared and written as one step, so a sign-in saved meanwhile is never overwritten.
        QCoro::Task<bool> replacing = keychain->replace(account, text, QString::fromUtf8(renewed.toJson()));
        if (!co_await replacing) {
            throw TaskCancelled {};
        }
        flight->record = renewed;
    } catch (...) {
        flight->error = std::current_exception();
    }
    if (m_refreshing.value(account) == flight) {
        m_refreshing.remove(account);
    }
    flight->done = true;
    Q_EMIT flight->finished();
}
