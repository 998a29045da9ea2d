#include "services/diagnostics/NetworkCheck.h"

#include "model/common/DomainError.h"
#include "model/common/JsonWriter.h"
#include "model/tools/CurrencyQuote.h"
#include "services/ServicesLog.h"
#include "services/connection/Cancellation.h"
#include "services/connection/GeocodeCache.h"
#include "services/connection/JSONMetric.h"
#include "services/connection/RemoteAPI.h"
#include "services/connection/ServiceContext.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <limits>

namespace Diagnostics {

namespace {

const QString currencyCase = QStringLiteral("Frankfurter currency pair");
const QString weatherCase = QStringLiteral("Open-Meteo named-city weather");
const QString repositoryCase = QStringLiteral("GitHub public repository metric");

// A public repository that answers without a credential and has a positive star count.
const QString repository = QStringLiteral("python/cpython");

constexpr std::chrono::milliseconds slice { 50 };

// What the running check and the waiting entry share, both on the main thread.
struct Run
{
    bool finished = false;
    // Gone once the entry stopped waiting: nothing is written after the time-out line.
    QIODevice *out = nullptr;
};

// The object of a case that a step ended with `error`: the program's own sentence, never an
// exception's raw text.
QJsonObject failed(const QString &name, const std::exception &error)
{
    const auto *domain = dynamic_cast<const DomainError *>(&error);
    const QString sentence = domain
        ? domain->message()
        : QStringLiteral("The check stopped at an unexpected failure. Try again.");
    return { { QStringLiteral("case"), name },
             { QStringLiteral("success"), false },
             { QStringLiteral("error"), sentence } };
}

QUrl address(const QString &host, const QString &path)
{
    QUrl url(host);
    url.setPath(path);
    return url;
}

// The whole text is a decimal integer within 64 bits: an optional sign and ASCII digits only.
bool isWholeNumber(const QString &text)
{
    const QStringView digits
        = text.startsWith(u'+') || text.startsWith(u'-') ? QStringView(text).mid(1) : QStringView(text);
    if (digits.isEmpty()) {
        return false;
    }
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    bool fits = false;
    text.toLongLong(&fits);
    return fits;
}

QCoro::Task<QJsonObject> currency(NetworkCheck check, std::shared_ptr<Cancellation> cancellation)
{
    try {
        const QString base = QStringLiteral("EUR");
        const QString quote = QStringLiteral("USD");
        QCoro::Task<QJsonValue> call
            = RemoteAPI::json(address(check.hosts.frankfurterAPI, CurrencyQuote::ratePath(base, quote)),
                              std::nullopt, std::nullopt, true, {}, cancellation, check.requestLimit);
        const QJsonValue answer = co_await call;
        if (!answer.isObject()) {
            throw DomainError::invalid(QStringLiteral("Invalid rate response"));
        }
        const CurrencyQuote rate = CurrencyQuote::decode(answer.toObject(), base, quote);
        co_return QJsonObject { { QStringLiteral("case"), currencyCase },
                                { QStringLiteral("success"), rate.rate > 0 },
                                { QStringLiteral("date"), rate.date } };
    } catch (const TaskCancelled &) {
        throw;
    } catch (const std::exception &error) {
        co_return failed(currencyCase, error);
    }
}

QCoro::Task<QJsonObject> weather(NetworkCheck check, std::shared_ptr<Cancellation> cancellation)
{
    // The city is looked up afresh on every run.
    GeocodeCache places;
    try {
        ServiceContext context;
        context.hosts = check.hosts;
        context.geocodeCache = &places;
        context.cancellation = std::move(cancellation);
        context.requestLimit = check.requestLimit;
        QCoro::Task<RemoteValue> reading
            = RemoteAPI::weather(QStringLiteral("Chicago"), true, std::move(context));
        const RemoteValue value = co_await reading;
        co_return QJsonObject { { QStringLiteral("case"), weatherCase },
                                { QStringLiteral("success"), value.value.has_value() },
                                { QStringLiteral("value"), value.value.value_or(QString()) },
                                { QStringLiteral("subtitle"), value.subtitle } };
    } catch (const TaskCancelled &) {
        throw;
    } catch (const std::exception &error) {
        co_return failed(weatherCase, error);
    }
}

QCoro::Task<QJsonObject> stars(NetworkCheck check, std::shared_ptr<Cancellation> cancellation)
{
    try {
        QCoro::Task<QJsonValue> call
            = RemoteAPI::json(address(check.hosts.githubAPI, QStringLiteral("/repos/") + repository),
                              std::nullopt, std::nullopt, true, {}, cancellation, check.requestLimit);
        const QJsonValue answer = co_await call;
        const QString count = JSONMetric::display(answer, QStringLiteral("stargazers_count"));
        co_return QJsonObject { { QStringLiteral("case"), repositoryCase },
                                { QStringLiteral("success"), isWholeNumber(count) },
                                { QStringLiteral("value"), count } };
    } catch (const TaskCancelled &) {
        throw;
    } catch (const std::exception &error) {
        co_return failed(repositoryCase, error);
    }
}

// The check and its report, as the task the entry waits for.
QCoro::Task<> checkAndPrint(NetworkCheck check, std::shared_ptr<Cancellation> cancellation,
                            std::shared_ptr<Run> run)
{
    QJsonArray report;
    try {
        QCoro::Task<QJsonArray> checking = networkReport(std::move(check), std::move(cancellation));
        report = co_await checking;
    } catch (const TaskCancelled &) {
        co_return;
    }
    if (!run->out) {
        co_return;
    }
    try {
        QByteArray text = JsonWriter::write(report);
        text += '\n';
        run->out->write(text);
    } catch (const EncodingError &error) {
        qCWarning(lcConnection) << "The network report could not be written:" << error.what();
    }
    run->finished = true;
}

} // namespace

QCoro::Task<QJsonArray> networkReport(NetworkCheck check, std::shared_ptr<Cancellation> cancellation)
{
    // One case after another: never more than one request in flight.
    QJsonArray report;
    QCoro::Task<QJsonObject> rate = currency(check, cancellation);
    report.append(co_await rate);
    QCoro::Task<QJsonObject> city = weather(check, cancellation);
    report.append(co_await city);
    QCoro::Task<QJsonObject> repo = stars(check, cancellation);
    report.append(co_await repo);
    co_return report;
}

void network(const NetworkCheck &check, QIODevice &out)
{
    auto run = std::make_shared<Run>();
    run->out = &out;
    auto cancellation = std::make_shared<Cancellation>();
    // Runs up to its first request now, the rest inside the slices below.
    QCoro::Task<> task = checkAndPrint(check, cancellation, run);
    const QDeadlineTimer deadline(check.deadline);
    while (!run->finished) {
        if (deadline.hasExpired()) {
            // The task is not waited for: its request is aborted as soon as anything turns the
            // event loop, and it reports nothing.
            run->out = nullptr;
            cancellation->cancel();
            out.write("Network diagnostic timed out.\n");
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(slice, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void network()
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return;
    }
    network(NetworkCheck(), out);
    std::fflush(stdout);
}

} // namespace Diagnostics
