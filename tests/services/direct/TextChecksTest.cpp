/*
 * Runs one table-driven test over a mixed set of text checks: direct and connected provider
 * options, Dub link fields, Shopify values, a player script and an Xfce property name. Small
 * adapters turn each check, whether it throws, answers yes or no, or falls back to a default, into
 * a TextCheck that gives the kept text or nothing. textCases pairs each adapter with a text it
 * takes, and the data function expands every case into four rows: the text alone, with a line
 * feed, with a carriage return and line feed, and with a space before it.
 */
#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/ConnectedService.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectOption.h"
#include "services/direct/DirectProvider.h"
#include "services/direct/DubLinkCreation.h"
#include "services/direct/ShopifyAnalyticsReport.h"
#include "services/direct/ShopifyReader.h"
#include "services/handover/XfceDockPreferences.h"
#include "services/media/MediaScripts.h"
#include "services/media/ScriptRequest.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// What a check keeps of a text: the text itself or its cleaned form; nothing when it refuses it.
using TextCheck = std::function<std::optional<QString>(const QString &)>;
// Lets QTest carry the function type as a column, which goes through Qt's meta type system. The
// macro specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(TextCheck)

namespace {

DockWidget textWidget(const QString &kind, const QMap<QString, QString> &options)
{
    return DockWidget { QUuid::createUuid(), kind, u"Checked"_s, options };
}

// The option as the direct provider's check leaves it in the configured widget.
TextCheck directOption(const QString &kind, const QString &key, const QMap<QString, QString> &others = {})
{
    // Captured by value, because the check is stored in a test row and runs long after this call
    // has returned.
    return [=](const QString &text) -> std::optional<QString> {
        QMap<QString, QString> options = others;
        // Inserted last, so the text under test wins over a value that others may hold for the
        // same key.
        options.insert(key, text);
        try {
            // The kind has to be one that match finds. The value is read back from the configured
            // widget, not from the input, so a rewrite shows: usd for Dodo Payments comes back as
            // USD.
            return DirectProvider::match(kind)->configured(textWidget(kind, options)).options.value(key);
        } catch (const DomainError &) {
            return std::nullopt;
        }
    };
}

TextCheck connectedOption(const QString &kind, const QString &key)
{
    return [=](const QString &text) -> std::optional<QString> {
        try {
            return ConnectedService::match(kind)
                ->configured(textWidget(kind, { { key, text } }))
                .options.value(key);
        } catch (const DomainError &) {
            return std::nullopt;
        }
    };
}

// Puts the text into one of two arguments and leaves the other null, then reads the same field
// back from the body. The field has to be domain or key; with another name the text would never
// reach the check.
TextCheck dubField(const QString &field)
{
    return [=](const QString &text) -> std::optional<QString> {
        try {
            const QJsonObject body = DubLinkCreation::body(u"https://example.com/launch"_s,
                                                           field == "domain"_L1 ? text : QString(),
                                                           field == "key"_L1 ? text : QString());
            // A field absent from the body reads as an empty text, which differs from a refusal
            // and from the expected text, so a silently dropped value fails its row.
            return body.value(field).toString();
        } catch (const DomainError &) {
            return std::nullopt;
        }
    };
}

// A check, a text it takes, what it keeps of it, and whether it trims spaces or line breaks
// around the text before it looks at it.
struct TextCase
{
    const char *name;
    TextCheck check;
    QString valid;
    QString kept;
    bool trimsSpaces = false;
    // Separate from trimsSpaces because a check may drop spaces and still refuse a line break, as
    // the Twelve Data symbols do.
    bool trimsLineBreaks = false;
};

QList<TextCase> textCases()
{
    // The script has to compile as a whole, so the timeout wrapper written here must keep to the
    // form that ScriptRequest::compile takes.
    const QString script = u"with timeout of 10 seconds\n"_s
        + MediaScripts::source(MediaSource::spotify, std::nullopt, 240) + u"\nend timeout"_s;
    return {
        { "identifier rule",
          [](const QString &text) {
              return ProviderData::identifier(text) ? std::optional(text) : std::nullopt;
          },
          u"hal"_s, u"hal"_s },
        { "service date",
          [](const QString &text) { return ProviderData::date(text) ? std::optional(text) : std::nullopt; },
          u"2026-03-01T10:00:00Z"_s, u"2026-03-01T10:00:00Z"_s },
        { "Twelve Data symbols", directOption(u"stockQuote"_s, DirectOption::symbols), u"AAPL"_s, u"AAPL"_s,
          true },
        { "X username", directOption(u"socialTwitter"_s, WidgetOption::username), u"hal"_s, u"hal"_s },
        { "Home Assistant entity",
          directOption(u"homeAssistant"_s, DirectOption::entity,
                       { { DirectOption::server, u"https://ha.example.com"_s } }),
          u"sensor.x"_s, u"sensor.x"_s },
        { "Dodo Payments currency", directOption(u"revenueDodoPayments"_s, WidgetOption::currency), u"usd"_s,
          u"USD"_s },
        { "Simple Analytics site", directOption(u"analyticsSimpleAnalytics"_s, WidgetOption::site),
          u"example.com"_s, u"example.com"_s },
        { "Shopify domain", directOption(u"shopifyRevenue"_s, DirectOption::shop), u"demo.myshopify.com"_s,
          u"demo.myshopify.com"_s },
        { "Stripe currency", connectedOption(u"revenueStripe"_s, WidgetOption::currency), u"usd"_s,
          u"usd"_s },
        { "Supabase project", connectedOption(u"analyticsSupabase"_s, WidgetOption::projectRef),
          u"abcdefghijklmnopqrst"_s, u"abcdefghijklmnopqrst"_s },
        // Dub's fields are trimmed whole before they are checked.
        { "Dub domain", dubField(u"domain"_s), u"dub.sh"_s, u"dub.sh"_s, true, true },
        { "Dub key", dubField(u"key"_s), u"launch/2026"_s, u"launch/2026"_s, true, true },
        { "Shopify amount",
          [](const QString &text) -> std::optional<QString> {
              try {
                  return ShopifyAnalyticsReport::decimal(QJsonValue(text));
              } catch (const std::exception &) {
                  return std::nullopt;
              }
          },
          u"12.5"_s, u"12.5"_s },
        { "Shopify currency",
          [](const QString &text) {
              // Refusal shows only in the result: the amount, a space and the raw text unchanged
              // count as refused. For usd, anything but "12.5 usd" counts as taken.
              return ShopifyAnalyticsReport::money(u"12.5"_s, text) != u"12.5 "_s + text ? std::optional(text)
                                                                                         : std::nullopt;
          },
          u"usd"_s, u"usd"_s },
        { "Shopify period",
          [](const QString &text) {
              const qint64 days = ShopifyReader::periodDays(
                  textWidget(u"shopifyRevenue"_s, { { DirectOption::periodDays, text } }));
              // Seven days is read as the sign of a refused period, so the sample has to be
              // another number: 30 gives "30", while 30 with a line feed is expected to give 7 and
              // so nothing.
              return days == 7 ? std::nullopt : std::optional(QString::number(days));
          },
          u"30"_s, u"30"_s },
        { "player script",
          [](const QString &text) {
              return ScriptRequest::compile(text) ? std::optional(text) : std::nullopt;
          },
          script, script },
        { "Xfce panel property",
          [](const QString &text) {
              // The text is the property's key and the position beside it is fixed, so an empty
              // result means the key was not recognised.
              return XfceDockPreferences::bottomPanels({ { text, u"p=12;x=0;y=0"_s } }).isEmpty()
                  ? std::nullopt
                  : std::optional(text);
          },
          u"/panels/panel-1/position"_s, u"/panels/panel-1/position"_s },
    };
}

} // namespace

// Every check of typed or received text looks at the whole text: a line break after it or a
// space before it is part of the text, unless the check trims it off first.
class TextChecksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksTheWholeText_data()
    {
        QTest::addColumn<TextCheck>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("kept");
        for (const TextCase &each : textCases()) {
            // Serves both line break rows, so a case cannot describe a check that trims one form
            // of line break and refuses the other.
            const std::optional<QString> lineBreak
                = each.trimsLineBreaks ? std::optional(each.kept) : std::nullopt;
            QTest::addRow("%s", each.name) << each.check << each.valid << std::optional(each.kept);
            QTest::addRow("%s, line feed after", each.name) << each.check << each.valid + u'\n' << lineBreak;
            QTest::addRow("%s, carriage return and line feed after", each.name)
                << each.check << each.valid + u"\r\n"_s << lineBreak;
            QTest::addRow("%s, space before", each.name)
                << each.check << u' ' + each.valid
                << (each.trimsSpaces ? std::optional(each.kept) : std::nullopt);
        }
    }
    void checksTheWholeText()
    {
        QFETCH(TextCheck, check);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, kept);
        // Comparing optionals keeps a refusal apart from a text that was accepted but came out
        // empty.
        QCOMPARE(check(text), kept);
    }
};

QTEST_GUILESS_MAIN(TextChecksTest)
#include "TextChecksTest.moc"
