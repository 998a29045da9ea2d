#include "model/catalog/Catalog.h"
#include "model/common/DisplayText.h"
#include "model/configuration/DockConfiguration.h"
#include "model/dock/DockMetrics.h"
#include "services/audio/AudioDevices.h"
#include "support/MemoryAudioDevices.h"
#include "support/MemoryRunningApps.h"
#include "support/MemoryWindows.h"
#include "support/TestStore.h"
#include "ui/dock/DockItemNames.h"
#include "ui/dock/DockView.h"
#include "ui/editor/WidgetEditor.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/PanelNotice.h"
#include "ui/system/AudioDevicesPanel.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/windows/WindowRow.h"
#include "ui/windows/WindowSwitcherPanel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// As long as a valid configuration allows: far more than any view could lay out in time.
const QString huge = u"Quarterly "_s + QString(40 * 1024 * 1024, u'x');
const QString shown = DisplayText::clipped(huge);

QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts;
}

} // namespace

// A title or profile name of megabytes in the configuration: the dock, its tiles, menus and
// panels draw a display length of it, and the file keeps it whole.
class OutsideTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsHugeTitles_data();
    void drawsHugeTitles();
    void editorKeepsAnUntouchedHugeTitle();
    void dropsDirectionControls_data();
    void dropsDirectionControls();
};

void OutsideTextTest::drawsHugeTitles_data()
{
    QTest::addColumn<QString>("kind");

    // One kind of each face that writes its widget's title.
    for (const char *kind :
         { "downloads", "workflow", "timer", "calendarDayProgress", "bookmarks", "pinnedWindow", "cpu",
           "nowPlayingMini", "remindersNext", "screenshotCapture", "codexUsage" }) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

void OutsideTextTest::drawsHugeTitles()
{
    QFETCH(QString, kind);
    QCOMPARE(shown.size(), DisplayText::maximumLength + 1);

    TestStore test;
    AppStore &store = test.create();
    DockConfiguration configuration = store.config();
    DockProfile &profile = configuration.profiles[configuration.activeIndex()];
    const DockWidget widget { QUuid::createUuid(), kind, huge, {} };
    profile.widgets = { widget };
    // A second profile brings the dock's profile tabs, which write the names.
    DockProfile named = profile;
    named.id = QUuid::createUuid();
    named.name = huge;
    named.widgets.clear();
    configuration.profiles.append(named);
    store.setConfig(configuration);
    store.setActiveDisplay(u"A"_s);

    DockView dock(store, u"A"_s, 1);
    dock.resize(960, int(DockMetrics::heightWithTabs));
    dock.show();
    const QImage drawn = dock.grab().toImage();
    QVERIFY(!drawn.isNull());

    const WidgetContext context { widget, &store, store.now(), Catalog::find(kind) };
    QCOMPARE(context.titleOrName(), shown);
    QVERIFY(TileDispatch::view(context));
    const std::unique_ptr<QMenu> menu = dock.tileMenu(widget);
    QCOMPARE(menu->actions().first()->text(), u"Open "_s + shown);
    QStringList profiles;
    const std::unique_ptr<QMenu> dockMenu = dock.dockMenu();
    for (const QAction *action : dockMenu->actions()) {
        profiles.append(action->text());
    }
    QVERIFY(profiles.contains(shown));

    WidgetPanel panel(widget.id, store, widget);
    panel.resize(360, 480);
    QVERIFY(!panel.grab().isNull());
    QVERIFY(labelTexts(panel).contains(shown));

    // What was drawn short is kept whole, once for all kinds.
    if (QTest::currentDataTag() == "downloads"_L1) {
        store.save();
        // The file is written and synced on a thread of its own; a busy disk can hold that
        // sync for seconds.
        QTRY_VERIFY_WITH_TIMEOUT(test.saved(), 30000);
        const DockConfiguration read = *test.saved();
        QCOMPARE(read.profiles.first().widgets.first().title, huge);
        QCOMPARE(read.profiles.last().name, huge);
    }
}

void OutsideTextTest::editorKeepsAnUntouchedHugeTitle()
{
    TestStore test;
    AppStore &store = test.create();
    store.add(u"downloads"_s);
    DockWidget widget = store.widgets().constLast();
    widget.title = huge;
    store.update(widget);

    const auto saveEditor = [&store](const std::function<void(QLineEdit &)> &edit) {
        WidgetEditor editor(store, store.widgets().constLast());
        QLineEdit *field = editor.findChild<QLineEdit *>();
        QVERIFY(field);
        QCOMPARE(field->text(), shown);
        edit(*field);
        for (QPushButton *button : editor.findChildren<QPushButton *>()) {
            if (button->text() == "Save"_L1) {
                button->click();
            }
        }
    };
    // Saved untouched, the title stays whole; typed over, it is what was typed.
    saveEditor([](QLineEdit &) {});
    QCOMPARE(store.widgets().constLast().title, huge);
    saveEditor([](QLineEdit &field) {
        field.selectAll();
        QTest::keyClicks(&field, u"Reports"_s);
    });
    QCOMPARE(store.widgets().constLast().title, u"Reports"_s);
}

void OutsideTextTest::dropsDirectionControls_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         { "widget title", "profile name", "window title", "running app", "audio device", "store message" }) {
        QTest::newRow(path) << QString::fromLatin1(path);
    }
}

// A name from outside with a right-to-left override reads "exe.png" where it is "gnp.exe": each
// way outside text reaches the screen shows it without the override.
void OutsideTextTest::dropsDirectionControls()
{
    QFETCH(QString, path);
    const QString outside = u"Invoice \u202Egnp.exe\u202C"_s;
    const QString plain = u"Invoice gnp.exe"_s;

    TestStore test;
    MemoryWindowControl windows;
    MemoryRunningApps apps;
    RunningApp viewer;
    viewer.pid = 812;
    viewer.name = u"Viewer"_s;
    viewer.bundleIdentifier = u"org.example.Viewer"_s;
    apps.setApps({ viewer });
    windows.list.append({ 0x201, 812, outside, QRectF(0, 0, 640, 480), false, true, false });
    test.environment.windowControl = &windows;
    test.environment.runningApps = &apps;
    AppStore &store = test.create();

    QStringList shown;
    if (path == u"widget title"_s || path == u"profile name"_s) {
        DockConfiguration configuration = store.config();
        DockProfile &profile = configuration.profiles[configuration.activeIndex()];
        const DockWidget widget { QUuid::createUuid(), u"workflow"_s, outside, {} };
        profile.widgets = { widget };
        DockProfile named = profile;
        named.id = QUuid::createUuid();
        named.name = outside;
        named.widgets.clear();
        configuration.profiles.append(named);
        store.setConfig(configuration);
        store.setActiveDisplay(u"A"_s);
        DockView dock(store, u"A"_s, 1);
        if (path == u"widget title"_s) {
            shown.append(
                WidgetContext { widget, &store, store.now(), Catalog::find(widget.kind) }.titleOrName());
            shown.append(dock.tileMenu(widget)->actions().first()->text());
            WidgetPanel panel(widget.id, store, widget);
            shown.append(labelTexts(panel));
        } else {
            const std::unique_ptr<QMenu> menu = dock.dockMenu();
            for (const QAction *action : menu->actions()) {
                shown.append(action->text());
            }
        }
    } else if (path == u"window title"_s) {
        store.add(u"appSwitcher"_s);
        const DockWidget switcher = store.widgets().constLast();
        WidgetPanel panel(switcher.id, store, switcher);
        panel.show();
        const auto *list = qobject_cast<WindowSwitcherPanel *>(panel.content());
        QVERIFY(list);
        QTRY_COMPARE(list->rows().size(), 1);
        shown.append(list->rows().first()->titleLabel()->text());
        shown.append(list->rows().first()->pictureButton()->toolTip());
    } else if (path == u"running app"_s) {
        RunningApp app = viewer;
        app.name = outside;
        shown.append(DockItemNames::app(app));
    } else if (path == u"audio device"_s) {
        MemoryAudioDevices access;
        AudioEndpoint speakers;
        speakers.id = 1;
        speakers.name = outside;
        access.outputs = { speakers };
        access.outputID = 1;
        AudioDevices devices(access);
        devices.refresh();
        AudioDevicesPanel panel(devices, false);
        shown.append(panel.section(false).picker->currentText());
    } else {
        // Where an open widget panel shows it.
        PanelNotice notice(store);
        notice.show();
        store.setError(u"\u201c"_s + outside + u"\u201d isn't there any more."_s);
        shown.append(notice.text());
    }

    QVERIFY2(shown.join(u'|').contains(plain), qPrintable(shown.join(u'|')));
    for (const QString &text : std::as_const(shown)) {
        QVERIFY2(std::none_of(text.cbegin(), text.cend(), DisplayText::isDirectionControl), qPrintable(text));
    }
}

QTEST_MAIN(OutsideTextTest)
#include "OutsideTextTest.moc"
