/*
 * Reads Gemini token usage from an OpenCode or Hermes SQLite database and shapes it into the value
 * a widget shows. Both readers open a UsageDatabase, look for a table they know, run a fixed query
 * and keep the rows whose model passes isGeminiModel. OpenCode rows become dated records, one per
 * message id, which LocalTokenTotals cuts down to this month and today; Hermes rows are only
 * summed, since its counters carry no dates. A malformed count in a Gemini row throws and ends the
 * reading, so no total is built from the remaining rows.
 */
#include "services/usage/LocalUsageDatabase.h"

#include "model/common/DomainError.h"
#include "model/common/UserLocale.h"
#include "services/connection/ProviderData.h"
#include "services/usage/GeminiHistory.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

DomainError localUsageInvalidCount()
{
    return DomainError::invalid(u"The usage database contains an invalid token count."_s);
}

// Both bounds are inclusive: 0 and 1e15 pass, while -1, infinity and NaN throw. Up to 1e15 a
// double still holds each whole number exactly.
double localUsageValid(double number)
{
    if (!std::isfinite(number) || number < 0 || number > LocalUsageDatabase::largestCount) {
        throw localUsageInvalidCount();
    }
    return number;
}

// Only real tables count, so a view of the same name gives false.
bool localUsageHasTable(UsageDatabase &database, const QString &table)
{
    // The names are this file's own constants, never outside text.
    return database.rows(u"SELECT name FROM sqlite_master WHERE type='table' AND name='"_s + table + u"'"_s)
               .size()
        == 1;
}

// Null for a number, a NULL or a blob. The pointer reaches into the row, so it is valid only while
// that row lives.
const QString *localUsageText(const UsageDatabase::Value &value)
{
    return std::get_if<QString>(&value);
}

// The tokens of one OpenCode message's token metadata.
double localUsageOpenCodeTokens(const QString &metadata)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(metadata.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw DomainError::invalid(u"OpenCode token metadata is not valid JSON."_s);
    }
    const QJsonObject tokens = ProviderData::object(document.isObject() ? QJsonValue(document.object())
                                                                        : QJsonValue(document.array()));
    // A reported total wins and the parts are not added to it: total 120 beside input 100 gives
    // 120. A total that is present but null or text throws in count instead of falling back to the
    // parts.
    if (!tokens.isEmpty() && tokens.contains("total"_L1)) {
        return LocalUsageDatabase::count(tokens.value("total"_L1));
    }
    const QJsonValue cache = tokens.value("cache"_L1);
    if (tokens.isEmpty() || !cache.isObject()) {
        throw DomainError::invalid(u"OpenCode cache usage is missing."_s);
    }
    const QJsonObject cached = cache.toObject();
    // All four parts must be numbers, because an absent key fails in count as well. Input 100,
    // output 20, read 30 and write 5 give 155.
    return LocalUsageDatabase::count(tokens.value("input"_L1))
        + LocalUsageDatabase::count(tokens.value("output"_L1))
        + LocalUsageDatabase::count(cached.value("read"_L1))
        + LocalUsageDatabase::count(cached.value("write"_L1));
}

// How one of the two OpenCode tables is queried. The texts are pasted into the SQL unescaped, so
// they must stay constants.
struct LocalUsagePass
{
    QLatin1StringView table;
    QLatin1StringView modelPath;
    // An SQL expression compared with 'assistant': a JSON field in one table, a plain column in
    // the other.
    QLatin1StringView roleTest;
    // True for the table whose rows overrule a record already collected under the same id. That
    // pass has to come last.
    bool decides;
};

} // namespace

namespace LocalUsageDatabase {

// SQLite integers and floats both arrive here as double; a number stored as text is refused, not
// converted.
double count(const UsageDatabase::Value &value)
{
    const double *number = std::get_if<double>(&value);
    if (!number) {
        throw localUsageInvalidCount();
    }
    return localUsageValid(*number);
}

// Nothing is converted: true, "12", null and an absent key all throw.
double count(const QJsonValue &value)
{
    if (!value.isDouble()) {
        throw localUsageInvalidCount();
    }
    return localUsageValid(value.toDouble());
}

// "google/Gemini-Pro" passes and "gemini-pro/other" does not. Empty pieces are dropped, so a
// trailing slash changes nothing, and the test for no pieces keeps last() from running on an empty
// list.
bool isGeminiModel(const QString &model)
{
    const QStringList pieces = model.toLower().split(u'/', Qt::SkipEmptyParts);
    return !pieces.isEmpty() && pieces.last().startsWith("gemini-"_L1);
}

QString formatted(double tokens)
{
    // Whole, a half going to the even neighbour as the platform's number formats round (Qt's
    // own would round it away from zero); adding zero turns a negative zero into zero.
    return UserLocale::of(UserLocale::Category::numeric).toString(std::nearbyint(tokens) + 0.0, 'f', 0);
}

RemoteValue openCode(const QString &path, const QDateTime &now, const QTimeZone &zone,
                     const Cancellation *cancellation)
{
    // The constructor begins a read transaction, so the table checks and both queries see one
    // state of the database even while OpenCode is writing.
    UsageDatabase database(path, cancellation);
    const bool sessionMessages = localUsageHasTable(database, u"session_message"_s);
    const bool messages = localUsageHasTable(database, u"message"_s);
    if (!sessionMessages && !messages) {
        throw DomainError::invalid(u"No supported OpenCode message table was found."_s);
    }
    // A message in both tables is decided by its session_message row, read last.
    const LocalUsagePass passes[] = {
        { "message"_L1, "$.modelID"_L1, "json_extract(data,'$.role')"_L1, false },
        { "session_message"_L1, "$.model.id"_L1, "type"_L1, true },
    };
    // Keyed by message id, so a message found in both tables is counted once.
    QHash<QString, LocalTokenRecord> records;
    for (const LocalUsagePass &pass : passes) {
        // A query on an absent table would throw as an unsupported schema, so that pass is
        // skipped.
        if (!(pass.decides ? sessionMessages : messages)) {
            continue;
        }
        const QString sql = u"SELECT id, json_extract(data,'"_s + pass.modelPath
            + u"'), json_extract(data,'$.time.created'), json_extract(data,'$.tokens') FROM "_s + pass.table
            + u" WHERE "_s + pass.roleTest + u"='assistant'"_s;
        for (const UsageDatabase::Row &row : database.rows(sql)) {
            const QString *id = localUsageText(row.at(0));
            const QString *model = localUsageText(row.at(1));
            // Checked before the model filter: without a model text nobody can tell whether the
            // row belongs in the total, so the whole reading fails.
            if (!id || !model) {
                throw DomainError::invalid(u"OpenCode message metadata is incomplete."_s);
            }
            // The earlier record goes before any filter below runs. If "m1" has 500 Gemini tokens
            // in message but another model in session_message, it must add nothing; removing it
            // after the model check would leave the 500 in.
            if (pass.decides) {
                records.remove(*id);
            }
            if (!isGeminiModel(*model)) {
                continue;
            }
            const double *created = std::get_if<double>(&row.at(2));
            // Milliseconds since 1970. The upper bound, 1e14, lies in the year 5138 and keeps the
            // rounding below well inside 64 bits.
            if (!created || !std::isfinite(*created) || *created <= 0 || *created >= 1e14) {
                throw DomainError::invalid(u"OpenCode message time is invalid."_s);
            }
            // A response without token metadata is left out of both the tokens and the response
            // count; it is not an error.
            if (std::holds_alternative<std::monostate>(row.value(3))) {
                continue;
            }
            const QString *metadata = localUsageText(row.at(3));
            if (!metadata) {
                throw DomainError::invalid(u"OpenCode token metadata is invalid."_s);
            }
            const double tokens = localUsageOpenCodeTokens(*metadata);
            records.insert(*id,
                           LocalTokenRecord { *id,
                                              QDateTime::fromMSecsSinceEpoch(std::llround(*created), Qt::UTC),
                                              tokens });
        }
    }

    const LocalTokenTotals totals = LocalTokenTotals::of(records.values(), now, zone);
    RemoteValue value;
    value.value = formatted(totals.month);
    value.subtitle = u"Tokens this month \u00b7 local estimate"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail
        = u"Gemini models in the selected OpenCode database. Includes cached tokens. Message bodies are "
          "not selected. This is recorded usage, not Google billing or a quota."_s;
    // The real time of the reading; the caller's `now` only sets where the month and the day begin
    // and end.
    value.updated = QDateTime::currentDateTimeUtc();
    value.metrics = {
        ServiceMetric { u"Today"_s, formatted(totals.today) },
        ServiceMetric { u"Responses this month"_s, QString::number(totals.responses) },
    };
    return value;
}

// Takes no time or zone, because the total covers the whole history.
RemoteValue hermes(const QString &path, const Cancellation *cancellation)
{
    UsageDatabase database(path, cancellation);
    QString table;
    // Only one table is read, the per-model one when it exists. The choice also picks the sentence
    // in the detail text, and both tables must have the five columns selected below, or the query
    // throws.
    if (localUsageHasTable(database, u"session_model_usage"_s)) {
        table = u"session_model_usage"_s;
    } else if (localUsageHasTable(database, u"sessions"_s)) {
        table = u"sessions"_s;
    } else {
        throw DomainError::invalid(u"No supported Hermes usage table was found."_s);
    }
    double total = 0;
    int counted = 0;
    QSet<QString> models;
    const QList<UsageDatabase::Row> rows = database.rows(
        u"SELECT model, input_tokens, output_tokens, cache_read_tokens, cache_write_tokens FROM "_s + table);
    for (const UsageDatabase::Row &row : rows) {
        const QString *model = localUsageText(row.at(0));
        // A row without a model text is passed over here, whereas openCode fails on one.
        if (!model || !isGeminiModel(*model)) {
            continue;
        }
        // Column 0 is the model; 1 to 4 are input, output, cache read and cache write. A NULL in
        // one of them throws, which discards the sum so far.
        for (int column = 1; column <= 4; ++column) {
            total += count(row.value(column));
        }
        ++counted;
        // Models are told apart by their stored text, so "google/gemini-pro" and "gemini-pro"
        // count as two.
        models.insert(*model);
    }

    RemoteValue value;
    value.value = formatted(total);
    value.subtitle = u"Tokens in history \u00b7 local estimate"_s;
    value.symbol = u"cloud.sun.fill"_s;
    value.detail = u"Gemini input, output and cache tokens in the selected Hermes history. "_s
        + (table == "session_model_usage"_L1
               ? u"Uses per-model attribution."_s
               : u"Older session-level model attribution may be approximate after model changes."_s)
        + u" Its cumulative counters cannot establish daily or monthly usage. This is not Google billing or "
          u"a "
          "quota."_s;
    value.updated = QDateTime::currentDateTimeUtc();
    // The second figure counts table rows, not responses.
    value.metrics = {
        ServiceMetric { u"Models"_s, QString::number(models.size()) },
        ServiceMetric { u"Usage records"_s, QString::number(counted) },
    };
    return value;
}

} // namespace LocalUsageDatabase
