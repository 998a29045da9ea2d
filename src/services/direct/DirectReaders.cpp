/*
 * Carries out the requests of one reading and builds the value the widget shows. `read` picks the
 * routine for the provider: a single request and its decoding where one answer is enough, or a
 * routine that follows pages, messages, symbols or a time series with further requests. All of
 * them send through `sendRequest`, and the requests of one reading run one after another. Widget,
 * credential and context are passed by value, so each coroutine owns what it needs across its
 * suspensions. The widget must already be configured, because the options are read here without
 * being checked again.
 */
#include "services/direct/DirectReaders.h"

#include "model/common/CountText.h"
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "services/connection/Cancellation.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectCall.h"
#include "services/direct/DirectOption.h"
#include "services/direct/ProviderAnswer.h"
#include "services/direct/ProviderRequest.h"
#include "services/direct/ShopifyReader.h"

#include <QJsonObject>
#include <algorithm>

namespace DirectReaders {

namespace {

// Takes the request and the context by value. A routine that has more requests to send passes a
// copy of its context and keeps its own for the next call.
QCoro::Task<QJsonValue> sendRequest(ProviderRequest request, DirectContext context)
{
    QCoro::Task<QJsonValue> call
        = DirectCall::json(request.url, request.token, request.body, request.headers, std::move(context));
    co_return co_await call;
}

DomainError readerError(const char *sentence)
{
    return DomainError::invalid(QString::fromUtf8(sentence));
}

// Lets a routine stop before it prepares another page, message or symbol. A context without a
// cancellation makes this do nothing.
void readerCheck(const DirectContext &context)
{
    if (context.cancellation) {
        context.cancellation->check();
    }
}

// Asks the clock anew on each call. Routines keep one result where several requests must agree on
// a time, and call again for the moment the value is stamped with.
QDateTime readerNow(const DirectContext &context)
{
    return (context.clock ? *context.clock : Clock::system()).now();
}

// Collects the ledger page by page and totals it only at the end, so a failure on a later page
// loses the whole reading rather than showing a part as the total.
QCoro::Task<RemoteValue> readDodo(DockWidget widget, QString credential, DirectContext context)
{
    // Taken once, before the loop: each page is requested with the same time. A clock read per
    // page could move the window between requests, and numbered pages would then no longer belong
    // to one list.
    const QDateTime now = readerNow(context);
    QJsonArray entries;
    bool partial = false;
    for (int page = 0;; ++page) {
        readerCheck(context);
        QCoro::Task<QJsonValue> call
            = sendRequest(ProviderRequest::dodoPage(widget, credential, now, page), context);
        const QJsonObject answer = ProviderData::object(co_await call);
        // An answer without a usable list is an error, while an empty list is a valid last page.
        const std::optional<QJsonArray> items = ProviderAnswer::objects(answer.value(QLatin1String("items")));
        if (!items) {
            throw readerError("Dodo did not return ledger entries.");
        }
        for (const QJsonValue &item : *items) {
            entries.append(item);
        }
        // A page that is not full is the last one. When the number of entries is an exact multiple
        // of `pageSize`, one more request is made and its empty page ends the loop. This test
        // stands before the cap, so a short page at the cap still counts as a complete ledger.
        if (items->size() < pageSize) {
            break;
        }
        // Pages count from 0, hence the `+ 1`: were the cap 3, the loop would stop after page 2
        // and mark the total as partial.
        if (page + 1 == pageCap) {
            partial = true;
            break;
        }
    }
    // The currency has no fallback here; `DirectProvider::configured` has already stored a checked
    // one.
    co_return dodoValue(entries, widget.options.value(WidgetOption::currency), partial, readerNow(context));
}

// The plain kind needs one request, the chart kind two. Both requests are built from the same
// `now`, so the total and the daily history are counted from the same moment.
QCoro::Task<RemoteValue> readDataFast(DockWidget widget, QString credential, DirectContext context)
{
    const QDateTime now = readerNow(context);
    const QMap<QString, QString> query = ProviderRequest::dataFastQuery(widget, now);
    ProviderRequest overview = ProviderRequest::first(DirectProvider::dataFast, widget, credential, now);
    QCoro::Task<QJsonValue> first = sendRequest(std::move(overview), context);
    const QJsonValue answer = co_await first;
    RemoteValue value = ProviderAnswer::decode(DirectProvider::dataFast, answer, widget, readerNow(context));
    if (!widget.kind.contains(QLatin1String("Chart"))) {
        co_return value;
    }
    QCoro::Task<QJsonValue> series
        = sendRequest(ProviderRequest::dataFastSeries(context.hosts, query, credential), context);
    const QJsonObject days = ProviderData::object(co_await series);
    const std::optional<QJsonArray> data = ProviderAnswer::objects(days.value(QLatin1String("data")));
    // A chart without its series fails as a whole, even though the overview has arrived by then.
    // An empty series is accepted and leaves the chart without points.
    if (!data) {
        throw readerError("DataFast did not return its time series.");
    }
    QList<double> numbers;
    numbers.reserve(data->size());
    for (const QJsonValue &day : *data) {
        numbers.append(ProviderData::number(day, QStringLiteral("visitors")));
    }
    value.numbers = numbers;
    co_return value;
}

// A message id from the list answer, put into an address: the identifier rule, and never "." or
// "..", which would name the list itself or a step up its path.
bool gmailIdentifier(const QString &id)
{
    return ProviderData::identifier(id) && id != QLatin1String(".") && id != QLatin1String("..");
}

// Reads the inbox label first, which is all the summary kind needs. The latest-mail kind then asks
// for the message list and sends one further request per listed message, in the order of the list.
// An error in one of those requests ends the whole reading.
QCoro::Task<RemoteValue> readGmail(DockWidget widget, QString credential, DirectContext context)
{
    const QDateTime now = readerNow(context);
    QCoro::Task<QJsonValue> inbox
        = sendRequest(ProviderRequest::first(DirectProvider::gmail, widget, credential, now), context);
    const QJsonValue label = co_await inbox;
    RemoteValue value = ProviderAnswer::decode(DirectProvider::gmail, label, widget, readerNow(context));
    if (widget.kind != QLatin1String("gmailLatest")) {
        co_return value;
    }
    QCoro::Task<QJsonValue> listing
        = sendRequest(ProviderRequest::gmailList(context.hosts, credential), context);
    const QJsonObject list = ProviderData::object(co_await listing);
    // Gmail leaves "messages" out when there are none, so a missing list means an empty inbox and
    // not a failure.
    const QJsonArray messages
        = ProviderAnswer::objects(list.value(QLatin1String("messages"))).value_or(QJsonArray());
    const QString web = context.hosts.gmailWeb + QStringLiteral("/mail/u/0/#inbox/");
    for (const QJsonValue &entry : messages) {
        const QJsonValue id = entry.toObject().value(QLatin1String("id"));
        // An entry with an unusable id is skipped and the others are still shown, because the id
        // goes into both the request address and the link.
        if (!id.isString() || !gmailIdentifier(id.toString())) {
            continue;
        }
        readerCheck(context);
        QCoro::Task<QJsonValue> reading
            = sendRequest(ProviderRequest::gmailMessage(context.hosts, id.toString(), credential), context);
        const QJsonObject message = ProviderData::object(co_await reading);
        // A missing payload or header list becomes an empty array, so the message still gets its
        // row.
        const QJsonArray headers
            = ProviderAnswer::objects(
                  message.value(QLatin1String("payload")).toObject().value(QLatin1String("headers")))
                  .value_or(QJsonArray());
        // The link joins the web address and the id: an id of "18c2" ends it in
        // "/mail/u/0/#inbox/18c2".
        value.rows.append(ServiceRow { id.toString(),
                                       ProviderAnswer::header(headers, QStringLiteral("subject")),
                                       ProviderAnswer::header(headers, QStringLiteral("from")),
                                       ProviderAnswer::rowLink(web + id.toString()) });
    }
    co_return value;
}

// Follows the service's cursors and gathers the entries of all pages before decoding once. The
// first request names the folder; later ones carry only the cursor from the answer before.
QCoro::Task<RemoteValue> readDropbox(DockWidget widget, QString credential, DirectContext context)
{
    QJsonArray entries;
    std::optional<QString> previous;
    bool partial = false;
    readerCheck(context);
    ProviderRequest request
        = ProviderRequest::first(DirectProvider::dropbox, widget, credential, readerNow(context));
    // The counter is not advanced in the loop head. It goes up only after a page that announces
    // more, so a listing that ends exactly at the cap is not called partial.
    for (int pages = 0;;) {
        QCoro::Task<QJsonValue> call = sendRequest(request, context);
        const QJsonObject answer = ProviderData::object(co_await call);
        const std::optional<QJsonArray> page
            = ProviderAnswer::objects(answer.value(QLatin1String("entries")));
        if (!page) {
            throw readerError("Dropbox did not return file metadata.");
        }
        for (const QJsonValue &entry : *page) {
            entries.append(entry);
        }
        // Only a JSON `true` continues the listing; a missing field or one of another type ends
        // it.
        if (answer.value(QLatin1String("has_more")) != QJsonValue(true)) {
            break;
        }
        const QJsonValue cursor = answer.value(QLatin1String("cursor"));
        // A service that answers with the cursor it was just sent would be listed for ever.
        if (!cursor.isString() || (previous && *previous == cursor.toString())) {
            throw readerError("Dropbox returned an invalid continuation cursor.");
        }
        // Bounds the listing even if the cursors differ each time, which the comparison with the
        // previous cursor alone would not do. With a cap of 2, a second page that still announces
        // more ends the loop as partial.
        if (++pages == pageCap) {
            partial = true;
            break;
        }
        previous = cursor.toString();
        readerCheck(context);
        request = ProviderRequest::dropboxContinue(context.hosts, *previous, credential);
    }
    // The gathered entries are wrapped in the shape of a single answer, so the decoder needs to
    // know nothing about pages.
    RemoteValue value = ProviderAnswer::decode(DirectProvider::dropbox,
                                               QJsonObject { { QStringLiteral("entries"), entries } }, widget,
                                               readerNow(context));
    // Has to follow the decoding, since it replaces the subtitle the decoder set.
    if (partial) {
        value.subtitle = QStringLiteral("Folder items \u00b7 partial listing");
    }
    co_return value;
}

// Asks for quotes one symbol at a time. Only the watchlist reads them all; the other kinds use the
// first symbol, and the chart kind adds a request for that symbol's history. A failed quote ends
// the whole reading, so a watchlist is never shown with symbols left out.
QCoro::Task<RemoteValue> readTwelveData(DockWidget widget, QString key, DirectContext context)
{
    const QStringList symbols
        = widget.options.value(DirectOption::symbols, QStringLiteral("AAPL")).split(u',', Qt::SkipEmptyParts);
    const bool watchlist = widget.kind == QLatin1String("stockWatchlist");
    const QStringList fetched = watchlist ? symbols : symbols.mid(0, 1);
    QList<RemoteValue> quotes;
    for (const QString &symbol : fetched) {
        readerCheck(context);
        QCoro::Task<QJsonValue> call
            = sendRequest(ProviderRequest::twelveDataQuote(widget, symbol, key), context);
        const QJsonValue answer = co_await call;
        quotes.append(ProviderAnswer::decode(DirectProvider::twelveData, answer, widget, readerNow(context)));
    }
    // `value(0)` gives a default value when there are no quotes, where `at(0)` would be out of
    // range.
    RemoteValue value = quotes.value(0);
    if (watchlist) {
        // The watchlist starts as a copy of the first quote, so that quote's own rows are removed
        // before one row per symbol is added.
        value.rows.clear();
        // Quotes were appended in the order of the symbols, so the same index pairs them; the
        // minimum keeps both lookups in range.
        for (qsizetype index = 0; index < std::min(symbols.size(), quotes.size()); ++index) {
            const RemoteValue &quote = quotes.at(index);
            // The symbol serves as both of the row's first two fields. A quote without a value
            // shows a dash in its place and keeps its subtitle.
            value.rows.append(ServiceRow { symbols.at(index), symbols.at(index),
                                           quote.value.value_or(QStringLiteral("\u2014"))
                                               + QStringLiteral(" \u00b7 ") + quote.subtitle,
                                           std::nullopt });
        }
    }
    if (widget.kind != QLatin1String("stockChart")) {
        co_return value;
    }
    QCoro::Task<QJsonValue> series
        = sendRequest(ProviderRequest::twelveDataSeries(context.hosts, symbols.value(0), key), context);
    const QJsonObject history = ProviderData::object(co_await series);
    const std::optional<QJsonArray> values = ProviderAnswer::objects(history.value(QLatin1String("values")));
    if (!values) {
        throw readerError("The provider did not return stock price history.");
    }
    // The service lists the newest day first; the chart runs oldest first.
    QList<double> closes;
    closes.reserve(values->size());
    // The index is signed, so counting down ends at -1, and an empty history starts there and
    // skips the loop. Closes listed as 12, 11, 10 are stored as 10, 11, 12.
    for (auto day = values->size() - 1; day >= 0; --day) {
        closes.append(ProviderData::number(values->at(day), QStringLiteral("close")));
    }
    value.numbers = closes;
    co_return value;
}

// Keeps the credential optional, so that a missing one stays distinct from an empty one when the
// request is built. The clock is read again after the answer, which makes the stamp the time of
// arrival.
QCoro::Task<RemoteValue> readOnce(DirectProvider provider, DockWidget widget,
                                  std::optional<QString> credential, DirectContext context)
{
    QCoro::Task<QJsonValue> call
        = sendRequest(ProviderRequest::first(provider, widget, credential, readerNow(context)), context);
    const QJsonValue answer = co_await call;
    co_return ProviderAnswer::decode(provider, answer, widget, readerNow(context));
}

} // namespace

QCoro::Task<RemoteValue> read(DirectProvider provider, DockWidget widget, std::optional<QString> credential,
                              DirectContext context)
{
    // Copied out before the credential may be moved further down. `DirectProvider::fetch` refuses
    // a missing credential for each provider that uses this plain string, so the empty fallback
    // matters only to callers that skip that check.
    const QString token = credential.value_or(QString());
    switch (provider.provider()) {
    // The braces give each case its own `reading`; without them the later labels would jump over
    // an initialised variable, which does not compile.
    case DirectProvider::dodoPayments: {
        QCoro::Task<RemoteValue> reading = readDodo(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    case DirectProvider::dataFast: {
        QCoro::Task<RemoteValue> reading = readDataFast(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    case DirectProvider::gmail: {
        QCoro::Task<RemoteValue> reading = readGmail(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    case DirectProvider::dropbox: {
        QCoro::Task<RemoteValue> reading = readDropbox(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    case DirectProvider::twelveData: {
        QCoro::Task<RemoteValue> reading = readTwelveData(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    case DirectProvider::shopify: {
        QCoro::Task<RemoteValue> reading = ShopifyReader::read(std::move(widget), token, std::move(context));
        co_return co_await reading;
    }
    // One request is enough for these, so they leave the switch for `readOnce`. They are listed by
    // name so that the compiler can point out a provider nobody assigned to a routine.
    case DirectProvider::polar:
    case DirectProvider::dub:
    case DirectProvider::simpleAnalytics:
    case DirectProvider::youTube:
    case DirectProvider::x:
    case DirectProvider::tikTok:
    case DirectProvider::homeAssistant:
        break;
    }
    QCoro::Task<RemoteValue> reading
        = readOnce(provider, std::move(widget), std::move(credential), std::move(context));
    co_return co_await reading;
}

// Builds the value from entries already gathered, without any request. The currency is used three
// times: to total the ledger, to convert that total and to format it. It is upper-cased only for
// the formatting.
RemoteValue dodoValue(const QJsonArray &entries, const QString &currency, bool partial, const QDateTime &now)
{
    const double net = ProviderAnswer::majorUnits(ProviderData::ledgerNet(entries, currency), currency);
    RemoteValue value;
    value.symbol = ProviderAnswer::defaultSymbol;
    value.updated = now;
    // An incomplete total is marked in the figure itself as well as in the detail, so it cannot be
    // mistaken for the full amount where only the figure is shown.
    value.value = (partial ? QStringLiteral("Partial \u00b7 ") : QString())
        + ProviderData::currency(net, currency.toUpper());
    value.subtitle = QStringLiteral("Net payments \u00b7 30 days");
    // The count is that of all entries passed in, whether or not each one changed the net amount.
    value.detail
        = QStringLiteral("Payments less refunds, disputes and related fees; payouts/transfers excluded. ")
        + CountText::of(entries.size(), QStringLiteral("ledger entry"), QStringLiteral("ledger entries"))
        + QStringLiteral(" read.")
        + (partial ? QStringLiteral(" More entries exist; this is not a complete total.") : QString());
    return value;
}

} // namespace DirectReaders
