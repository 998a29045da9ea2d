/*
 * Tests the view that connects a Gemini usage widget to a local history: a row of sources, a
 * description and a button that opens the file picker. The view sits in a real WidgetPanel over a
 * test store, with a picker that records each request and a metric loader that counts readings.
 * Choosing a source changes only the view; the widget's options change once the picker returns a
 * path, and a new reading follows.
 */
#include "ui/panels/sections/GeminiHistoryConnect.h"

#include "model/configuration/WidgetOption.h"
#include "platform/FilePicker.h"
#include "support/AnsweringFilePicker.h"
#include "support/Contrast.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/theme/ThemeColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the store, adds the widget with the given options and shows its panel. It must stay where
// it was built, since the environment holds pointers into it.
struct GeminiConnectPanel
{
    TestStore t;
    AnsweringFilePicker picker;
    AppStore *store = nullptr;
    std::unique_ptr<WidgetPanel> panel;
    int readings = 0;

    explicit GeminiConnectPanel(const QMap<QString, QString> &options = {})
    {
        t.environment.filePicker = &picker;
        // Stands in for the real reading: it counts the call and gives back an empty value at
        // once. It has to be set before the store is created.
        t.environment.loaders.metric = [this](DockWidget) -> QCoro::Task<RemoteValue> {
            ++readings;
            co_return RemoteValue {};
        };
        store = &t.create();
        store->add(u"geminiAPIUsage"_s);
        DockWidget widget = store->widgets().constLast();
        widget.options.insert(options);
        store->update(widget);
        panel = std::make_unique<WidgetPanel>(widget.id, *store, widget);
        panel->show();
    }

    GeminiHistoryConnect &view() const
    {
        GeminiHistoryConnect *found = panel->findChild<GeminiHistoryConnect *>();
        Q_ASSERT(found);
        return *found;
    }
    // The options as the panel holds them, so a check also covers the way from the store back to
    // the panel.
    QMap<QString, QString> options() const { return panel->widget().options; }
};

} // namespace

class GeminiHistoryConnectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheStoredSource_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("folders");
        // With nothing stored the view falls back to geminiCLI, the one source here that asks for
        // a folder; the other two ask for a single file.
        QTest::newRow("none") << QString() << u"geminiCLI"_s << u"Choose Gemini History\u2026"_s << true;
        QTest::newRow("hermes") << u"hermes"_s << u"hermes"_s << u"Choose Usage Database\u2026"_s << false;
        QTest::newRow("openCode") << u"openCode"_s << u"openCode"_s << u"Choose Usage Database\u2026"_s
                                  << false;
    }
    void showsTheStoredSource()
    {
        QFETCH(QString, stored);
        QFETCH(QString, source);
        QFETCH(QString, button);
        QFETCH(bool, folders);
        QMap<QString, QString> options;
        // The first row leaves the key out altogether instead of storing an empty source.
        if (!stored.isEmpty()) {
            options.insert(WidgetOption::historySource, stored);
        }
        GeminiConnectPanel p(options);
        GeminiHistoryConnect &view = p.view();
        QCOMPARE(view.source(), source);
        QVERIFY(view.segment(source)->isChecked());
        QCOMPARE(view.descriptionLabel()->text(), GeminiHistoryConnect::description(source));
        QCOMPARE(view.chooseButton()->text(), button);
        // The picker has no answer set, so the click only leaves a request to inspect.
        view.chooseButton()->click();
        QCOMPARE(p.picker.requests.constLast().directories, folders);
        QVERIFY(!p.picker.requests.constLast().multiple);
    }

    // The picker's label shows on the segments' row, before them, as other pickers of the
    // panels show theirs.
    void thePickerIsLabelled()
    {
        GeminiConnectPanel p;
        const QLabel &label = *p.view().pickerLabel();
        QVERIFY(label.isVisible());
        QCOMPARE(label.text(), u"History source"_s);
        // Positions are relative to the parent widget, so comparing them relies on the label and
        // the segment having the same parent.
        const QRect first = p.view().segment(HistorySource::geminiCLI)->geometry();
        QVERIFY(label.geometry().right() < first.left());
        QVERIFY(std::abs(label.geometry().center().y() - first.center().y()) <= 1);
    }

    // The chosen source stands out from the others by 3:1 or more, in either scheme.
    void theChosenSourceStandsOut_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }
    void theChosenSourceStandsOut()
    {
        QFETCH(ColorScheme, scheme);
        // The palette belongs to the whole application. It is set before the panel is built, and
        // put back right after the picture is taken, because a failing check below would leave the
        // test early and pass the dark scheme on to later ones.
        QApplication::setPalette(Theme::palette(scheme));
        GeminiConnectPanel p({ { WidgetOption::historySource, HistorySource::openCode } });
        const QImage picture = p.panel->grab().toImage();
        QApplication::setPalette(Theme::palette(ColorScheme::light));
        const QColor chosen = fillOf(picture, *p.panel, *p.view().segment(HistorySource::openCode));
        for (const QLatin1String other : { HistorySource::geminiCLI, HistorySource::hermes }) {
            const QColor shown = fillOf(picture, *p.panel, *p.view().segment(other));
            QVERIFY2(contrastRatio(chosen, shown) >= 3,
                     qPrintable(u"%1 against %2"_s.arg(chosen.name(), shown.name())));
        }
    }

    void switchingAndCancellingStoresNothing()
    {
        // A stored endpoint is something that a stray write would remove, as a completed choice
        // does in the next test.
        GeminiConnectPanel p({ { WidgetOption::endpoint, u"https://old.example"_s } });
        const QMap<QString, QString> before = p.options();
        p.view().segment(HistorySource::openCode)->click();
        QCOMPARE(p.view().source(), u"openCode"_s);
        QVERIFY(p.view().descriptionLabel()->text().startsWith("Choose your OpenCode SQLite database."_L1));
        // With no answer set, the picker acts like one the user has cancelled.
        p.view().chooseButton()->click();
        QCOMPARE(p.options(), before);
    }

    void storesTheChoiceAndReads()
    {
        GeminiConnectPanel p({ { WidgetOption::endpoint, u"https://old.example"_s } });
        p.view().segment(HistorySource::openCode)->click();
        p.picker.answer = { u"/home/u/.local/share/opencode/opencode.db"_s };
        // Showing the panel may already have caused readings, so only an increase from here on
        // counts.
        const int before = p.readings;
        p.view().chooseButton()->click();
        const QMap<QString, QString> options = p.options();
        QCOMPARE(options.value(WidgetOption::historySource), u"openCode"_s);
        QCOMPARE(options.value(WidgetOption::historyDirectory), p.picker.answer.constFirst());
        QCOMPARE(options.value(WidgetOption::connectionMode), u"geminiHistory"_s);
        // The old endpoint must go when the widget changes over to local history.
        QVERIFY(!options.contains(WidgetOption::endpoint));
        QTRY_VERIFY(p.readings > before);
    }
};

QTEST_MAIN(GeminiHistoryConnectTest)
#include "GeminiHistoryConnectTest.moc"
