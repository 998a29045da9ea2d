/*
 * Checks the text form of a dock widget in both directions: what WidgetTransfer::decode accepts,
 * refuses or drops, and the exact bytes encode writes. Hand-built JSON goes through a local Base64
 * helper into decode, so those cases do not depend on encode, while the later tests feed encode's
 * own output back in. Refusals come in two kinds: a DomainError with a fixed message, and a
 * DecodingError for a payload that does not read as a widget record. Table-driven slots take their
 * rows from the slot of the same name plus _data.
 */
#include "store/WidgetTransfer.h"

#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString invalidTransfer = QStringLiteral("Invalid widget transfer.");
const QString widgetId = QStringLiteral("0F2C4E6A-1B3D-4F5A-8C7E-9D0B1A2C3E4F");

// toBase64 with its default options uses the standard alphabet and keeps the = padding, both of
// which decode insists on below. JSON of 82 bytes, for instance, becomes 112 characters ending in
// two = signs.
QString transfer(const QByteArray &json)
{
    return QStringLiteral("halvorn-widget:") + QString::fromLatin1(json.toBase64());
}

QByteArray widgetJson(const QString &kind, const QByteArray &options = "{}")
{
    // Kind and options are spliced in unescaped, so kind must hold no quotes or backslashes and
    // options must itself be JSON. That also lets a row pass an option of the wrong type, such as
    // a bare number.
    return R"({"id":")" + widgetId.toUtf8() + R"(","kind":")" + kind.toUtf8() + R"(","title":"","options":)"
        + options + "}";
}

// A transfer text of exactly `bytes` bytes carrying a valid widget: the JSON is padded with
// trailing spaces, which the reader skips.
QString transferOfSize(qsizetype bytes)
{
    const qsizetype payload = bytes - QByteArrayLiteral("halvorn-widget:").size();
    // Base64 turns 3 bytes into 4 characters, so a payload of whole groups has a length that
    // divides by 4. Less the 15-character prefix, 65,535 leaves 65,520 and 65,539 leaves 65,524,
    // and both divide.
    Q_ASSERT(payload % 4 == 0);
    QByteArray json = widgetJson("cpu");
    // A JSON length that is a multiple of 3 needs no = padding. For 65,535 the target is 65,520 /
    // 4 * 3 = 49,140 bytes, so the 82-byte widget gets 49,058 spaces. Below 127 bytes in all, the
    // count would turn negative and the text would miss the size asked for.
    json.append(payload / 4 * 3 - json.size(), ' ');
    return transfer(json);
}

} // namespace

class WidgetTransferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariantMap>("options");

        QTest::newRow("empty options") << widgetJson("cpu") << "cpu" << QString() << QVariantMap();
        // The id goes in as lower case, yet decodes() expects capitals, so reading has to ignore
        // case and uuidText has to write upper case.
        QTest::newRow("keys in another order, white space")
            << QByteArray(R"( { "options" : { "city" : "Oslo" }, "title" : "Home",)"
                          "\n"
                          R"( "kind" : "weatherCurrent", "id" : ")"
                          + widgetId.toLower().toUtf8() + R"(" } )")
            << "weatherCurrent"
            << "Home" << QVariantMap { { "city", "Oslo" } };
        // A non-empty text turns the kind into scratchNote and keeps the options; the next row
        // shows that an empty text leaves the kind alone.
        QTest::newRow("old note with text migrates")
            << widgetJson("notesLatest", R"({"text":"Buy milk"})") << "scratchNote" << QString()
            << QVariantMap { { "text", "Buy milk" } };
        QTest::newRow("old note without text stays")
            << widgetJson("notesLatest", R"({"text":""})") << "notesLatest" << QString()
            << QVariantMap { { "text", "" } };
    }

    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QVariantMap, options);

        const DockWidget widget = WidgetTransfer::decode(transfer(json));
        QCOMPARE(JsonReader::uuidText(widget.id), widgetId);
        QCOMPARE(widget.kind, kind);
        QCOMPARE(widget.title, title);
        // Copied over so that both sides of the comparison have the type of the options column.
        QVariantMap decodedOptions;
        for (auto it = widget.options.cbegin(); it != widget.options.cend(); ++it) {
            decodedOptions.insert(it.key(), it.value());
        }
        QCOMPARE(decodedOptions, options);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        const QString valid = transfer(widgetJson("cpu"));
        const QString payload = valid.mid(15);
        // A widget whose Base64 form ends in padding, to take the padding away.
        const QString padded = transfer(widgetJson("cpu", R"({"a":"b"})"));
        // The "padding left out" row rests on this: with no = to remove, its text would stay
        // valid. The 89 bytes of JSON are 29 groups of 3 with 2 left over, which gives one =.
        QVERIFY(padded.endsWith('='));

        QTest::newRow("prefix in upper case") << "HALVORN-WIDGET:" + payload << invalidTransfer;
        QTest::newRow("prefix capitalised") << "Halvorn-widget:" + payload << invalidTransfer;
        QTest::newRow("leading space") << " " + valid << invalidTransfer;
        QTest::newRow("no prefix") << payload << invalidTransfer;
        // The helper's sizes move in steps of 4, so this is the next one after the 65,535 that
        // acceptsUpToTheLimit() expects to pass. With the Base64 and the widget both valid, length
        // is the one reason left to refuse.
        QTest::newRow("over the limit, valid Base64") << transferOfSize(65'539) << invalidTransfer;
        // The cut at 40 falls 25 characters into the payload. A lenient reader, such as
        // QByteArray::fromBase64 with its defaults, would skip the break and still find the
        // widget.
        QTest::newRow("payload over two lines") << valid.left(40) + "\n" + valid.mid(40) << invalidTransfer;
        QTest::newRow("space in payload") << valid.left(40) + " " + valid.mid(40) << invalidTransfer;
        QTest::newRow("trailing line break") << valid + "\n" << invalidTransfer;
        QTest::newRow("padding left out") << QString(padded).remove('=') << invalidTransfer;
        // Four characters make a full Base64 group, so the length is right and the * is what must
        // be refused. The next row does the same with - and _, which the URL-safe alphabet has in
        // place of + and /.
        QTest::newRow("character outside the alphabet") << "halvorn-widget:eyJ*" << invalidTransfer;
        QTest::newRow("URL-safe alphabet") << "halvorn-widget:-_-_" << invalidTransfer;
        // From here on the JSON reads as a widget record and its content is refused, with a
        // message for the specific problem. A credential stops the whole decode; it is not dropped
        // like the options in the arrivals test.
        QTest::newRow("credential option") << transfer(widgetJson("codexUsage", R"({"apiKey":"k"})"))
                                           << "Credentials belong in the keyring, not configuration.";
        QTest::newRow("kind outside the catalog")
            << transfer(widgetJson("teleporter")) << "Invalid widget identity or type: teleporter";
        QTest::newRow("numeric option that does not parse")
            << transfer(widgetJson("timer", R"({"minutes":"five"})")) << "Invalid numeric value for minutes.";
    }

    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            WidgetTransfer::decode(text);
            // Leaves the slot with a failure. Without it a text that decodes would pass unnoticed,
            // since the comparison sits in the catch block.
            QFAIL("decoded");
        } catch (const DomainError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void refusesJsonThatIsNoWidget_data()
    {
        QTest::addColumn<QString>("text");
        // The bare prefix is not reported as an invalid transfer; the failure comes from reading
        // an empty payload as JSON.
        QTest::newRow("empty payload") << "halvorn-widget:";
        QTest::newRow("not JSON") << transfer("widget");
        QTest::newRow("array") << transfer("[]");
        QTest::newRow("options missing")
            << transfer(R"({"id":")" + widgetId.toUtf8() + R"(","kind":"cpu","title":""})");
        // A bare JSON number is a DecodingError, whereas the string "five" in refuses_data() reads
        // as an option and fails as a number with a DomainError.
        QTest::newRow("option not text") << transfer(widgetJson("timer", R"({"minutes":5})"));
        QTest::newRow("id not a UUID") << transfer(R"({"id":"1","kind":"cpu","title":"","options":{}})");
    }

    void refusesJsonThatIsNoWidget()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(DecodingError, WidgetTransfer::decode(text));
    }

    void acceptsUpToTheLimit()
    {
        const QString largest = transferOfSize(65'535);
        // Guards the helper's arithmetic, so that the decode below really tests a text of this
        // size.
        QCOMPARE(largest.toUtf8().size(), 65'535);
        QCOMPARE(WidgetTransfer::decode(largest).kind, "cpu");
    }

    // What a widget arriving from elsewhere keeps: what the editor would save, without what
    // reaches into this computer.
    void arrivalsLoseWhatReachesThisComputer_data()
    {
        using Options = QMap<QString, QString>;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("fromLibrary");
        QTest::addColumn<Options>("kept");

        // Dropping an option is not an error: the widget still decodes with its id, kind and
        // title, and the last column lists the options that remain.
        const Options none;
        QTest::newRow("Codex executable")
            << "codexUsage" << Options { { "codexExecutable", "/tmp/x" }, { "connectionMode", "codexLocal" } }
            << false << none;
        QTest::newRow("history folder")
            << "geminiAPIUsage" << Options { { "historyDirectory", "/home/someone/.gemini" } } << false
            << none;
        QTest::newRow("Claude hooks")
            << "analyticsClaudeCodeStatus"
            << Options { { "claudeSettings", "/home/someone/.claude/settings.json" },
                         { "claudeHookExecutable", "/tmp/halvorn" } }
            << false << none;
        QTest::newRow("workflow steps")
            << "workflow" << Options { { "steps", "/usr/bin/xterm" } } << false << none;
        QTest::newRow("app folder paths")
            << "appFolder" << Options { { "paths", "/a.desktop\n/b.desktop" } } << false << none;
        // The endpoint goes and field stays, so the filter works option by option and does not
        // clear the whole map.
        QTest::newRow("http endpoint")
            << "analyticsPlausible" << Options { { "endpoint", "http://example.com/v" }, { "field", "a.b" } }
            << false << Options { { "field", "a.b" } };
        QTest::newRow("endpoint with credentials")
            << "analyticsPlausible" << Options { { "endpoint", "https://me:pw@example.com/v" } } << false
            << none;
        // Three slashes leave the host empty, so an https scheme alone does not save an endpoint.
        QTest::newRow("endpoint without host")
            << "analyticsPlausible" << Options { { "endpoint", "https:///v" } } << false << none;
        QTest::newRow("https endpoint and dashboard kept")
            << "analyticsPlausible"
            << Options { { "endpoint", "https://example.com/v" },
                         { "dashboard", "https://example.com" },
                         { "connectionMode", "native" } }
            << false
            << Options { { "endpoint", "https://example.com/v" },
                         { "dashboard", "https://example.com" },
                         { "connectionMode", "native" } };
        // The one shared check: a scheme in capitals is https all the same, as in the editor.
        QTest::newRow("https in capitals kept")
            << "analyticsPlausible"
            << Options { { "endpoint", "HTTPS://example.com/v" }, { "dashboard", "Https://example.com" } }
            << false
            << Options { { "endpoint", "HTTPS://example.com/v" }, { "dashboard", "Https://example.com" } };
        QTest::newRow("dashboard to a local file")
            << "analyticsPlausible" << Options { { "dashboard", "file:///home/me/run.desktop" } } << false
            << none;
        // connectionMode is judged by its value: claudeActivity and codexLocal are dropped, while
        // native is kept.
        QTest::newRow("local readers")
            << "claudePlanUsage" << Options { { "connectionMode", "claudeActivity" } } << false << none;
        QTest::newRow("launcher from outside")
            << "appLauncher" << Options { { "path", "/home/me/Downloads/evil.desktop" } } << false << none;
        QTest::newRow("launcher from the library")
            << "appLauncher" << Options { { "path", "/usr/share/applications/firefox-esr.desktop" } } << true
            << Options { { "path", "/usr/share/applications/firefox-esr.desktop" } };
        // Coming from the library spares a launcher's path but not workflow steps, which are
        // dropped for both origins.
        QTest::newRow("workflow from the library")
            << "workflow" << Options { { "steps", "/usr/bin/xterm" } } << true << none;
    }

    void arrivalsLoseWhatReachesThisComputer()
    {
        using Options = QMap<QString, QString>;
        QFETCH(QString, kind);
        // The alias is needed in this macro, because the comma between the map's template
        // arguments would split them into separate macro arguments.
        QFETCH(Options, options);
        QFETCH(bool, fromLibrary);
        QFETCH(Options, kept);

        // A new id on each run, so the check below shows that decoding keeps the sender's id.
        const DockWidget sent { QUuid::createUuid(), kind, "Mine", options };
        const DockWidget arrived = WidgetTransfer::decode(WidgetTransfer::encode(sent),
                                                          fromLibrary ? WidgetTransfer::Origin::library
                                                                      : WidgetTransfer::Origin::outside);
        QCOMPARE(arrived.options, kept);
        QCOMPARE(arrived.id, sent.id);
        QCOMPARE(arrived.kind, kind);
        QCOMPARE(arrived.title, "Mine");
    }

    void writesTheTransferFormat_data()
    {
        QTest::addColumn<DockWidget>("widget");
        QTest::addColumn<QByteArray>("json");

        const QByteArray id = "{\"id\":\"" + widgetId.toUtf8() + "\",";
        QTest::newRow("no title, no options") << DockWidget { QUuid(widgetId), "cpu", QString(), {} }
                                              << id + "\"kind\":\"cpu\",\"title\":\"\",\"options\":{}}";
        // Slashes escaped, other text as UTF-8, the keys in the record's order.
        const DockWidget launcher { QUuid(widgetId), "folderLauncher", "Z\u00fcrich \"Nord\"",
                                    { { "path", "/home/a b" } } };
        // After C++ escaping, the JSON holds a backslash before each inner quote and each slash.
        // The \xbc escape ends at the r because r is no hex digit; a letter from a to f there
        // would be read into it.
        QTest::newRow("a launcher")
            << launcher
            << id + "\"kind\":\"folderLauncher\",\"title\":\"Z\xc3\xbcrich \\\"Nord\\\"\","
                    "\"options\":{\"path\":\"\\/home\\/a b\"}}";
    }

    // The text is the prefix and the padded Base64, on one line in the standard alphabet, of
    // the compact JSON with the id in capitals.
    void writesTheTransferFormat()
    {
        QFETCH(DockWidget, widget);
        QFETCH(QByteArray, json);

        const QString text = WidgetTransfer::encode(widget);
        QVERIFY(text.startsWith("halvorn-widget:"));
        const QString payload = text.mid(15);
        QCOMPARE(payload.size() % 4, 0);
        // In this pattern $ also matches before a final line break, which the length check above
        // rules out: 112 characters and a break make 113.
        QVERIFY(QRegularExpression("^[A-Za-z0-9+/]+={0,2}$").match(payload).hasMatch());
        // fromBase64 skips foreign characters by default, so this comparison proves the text only
        // together with the alphabet check before it.
        QCOMPARE(QByteArray::fromBase64(payload.toLatin1()), json);
        QCOMPARE(WidgetTransfer::decode(text, WidgetTransfer::Origin::library), widget);
    }

    void roundTrips()
    {
        const DockWidget widget { QUuid::createUuid(), "weatherCurrent", "Home ☀", { { "city", "Zürich" } } };
        const QString text = WidgetTransfer::encode(widget);
        QVERIFY(text.startsWith("halvorn-widget:"));
        // decode refuses a payload with a line break in it, so encode must not wrap long text.
        QVERIFY(!text.contains('\n'));

        // Two decodes of one text give the same widget, id included.
        QCOMPARE(WidgetTransfer::decode(text), widget);
        QCOMPARE(WidgetTransfer::decode(text), WidgetTransfer::decode(text));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(WidgetTransferTest)
#include "WidgetTransferTest.moc"
