// The Screens section with two monitors on a virtual X server with a window manager, beside the
// real docks, and the program itself started afterwards on the same settings: the displays keep
// their identifiers from one run to the next.

#include "store/AppStore.h"
#include "support/PaintRecorder.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/TestStore.h"
#include "support/X11ShownDocks.h"
#include "support/XPointer.h"
#include "support/XTools.h"
#include "ui/settings/ScreensSection.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;

// Two monitors of 800 × 900 side by side: "left" on the server's output, "right" on none.
void setTwoMonitors()
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() != u"screen"_s) {
            run(u"xrandr"_s, { u"--delmonitor"_s, screen->name() });
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 10000);
    run(u"xrandr"_s, { u"--setmonitor"_s, u"left"_s, u"800/0x900/0+0+0"_s, u"screen"_s });
    run(u"xrandr"_s, { u"--setmonitor"_s, u"right"_s, u"800/0x900/0+800+0"_s, u"none"_s });
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
}

QString drawnWords(QWidget &widget)
{
    PaintRecorder recorder(widget.size());
    QPainter painter(&recorder);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts().join(u' ').simplified();
}

// The "Attached" switch of a remembered display, found by the key its name field stands for.
SettingsSwitch *attachedSwitch(SettingsCard &card, const QString &key)
{
    for (QLineEdit *name : card.findChildren<QLineEdit *>()) {
        if (name->toolTip() == key) {
            return name->parentWidget()->findChild<SettingsSwitch *>();
        }
    }
    return nullptr;
}

} // namespace

class ScreensSectionX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoMonitorsAreListedRememberedAndAttachedInOrder()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
        setTwoMonitors();
        QTemporaryDir home;
        const QProcessEnvironment environment = temporaryHomeEnvironment(home.path());
        QVERIFY2(!environment.isEmpty(), "run on a private session bus (dbus-run-session)");
        const QString data = home.filePath(u"data/Halvorn"_s);

        TestStore test;
        test.environment.paths = DataPaths::inFolder(data);
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        configuration.onboardingComplete = true;
        store.setConfig(configuration);
        QStringList ids;
        {
            // The docks remember every display they meet.
            X11ShownDocks docks(store);
            QTRY_COMPARE_WITH_TIMEOUT(store.config().desktopOptions().displayNames.size(), 2, 10000);

            SettingsView view(store, u"Screens"_s);
            view.resize(868, 900);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            auto *section = qobject_cast<ScreensSection *>(view.details());
            QVERIFY(section);

            // The menu: the three choices, then each display by its name.
            QComboBox *picker = section->displayPicker();
            QCOMPARE(picker->count(), 5);
            for (int index = 3; index < 5; ++index) {
                ids.append(picker->itemData(index).toString());
            }
            QCOMPARE(picker->itemText(3), u"left"_s);
            QCOMPARE(picker->itemText(4), u"right"_s);
            QCOMPARE(QStringList(store.config().desktopOptions().displayNames.keys()),
                     (QStringList { ids[1], ids[0] }));
            QVERIFY(ids[0] != ids[1]);
            const QString words = drawnWords(*section);
            QCOMPARE(words.count(u"800 × 900 pixels · 1× scale"_s), 2);

            // Attached displays, B ticked before A.
            picker->setCurrentIndex(1);
            Q_EMIT picker->activated(1);
            QCOMPARE(store.config().display, u"attached"_s);
            // The entries are made again with their switches once the section follows the change.
            SettingsSwitch *a = nullptr;
            SettingsSwitch *b = nullptr;
            QTRY_VERIFY((a = attachedSwitch(*section->rememberedCard(), ids[0]))
                        && (b = attachedSwitch(*section->rememberedCard(), ids[1])) && a->isVisible()
                        && b->isVisible());
            XPointer::click(*b);
            QTRY_VERIFY(b->isChecked());
            XPointer::click(*a);
            QTRY_VERIFY(a->isChecked());
            QCOMPARE(store.config().desktopOptions().attachedDisplays, (QStringList { ids[1], ids[0] }));
        }
        store.shutdown();
        test.store.reset();

        // The program started again on these settings meets the same two displays: it remembers
        // no new ones, and the attached order stands.
        const QString file = data + u"/config.json"_s;
        const QDateTime written = QFileInfo(file).lastModified();
        QTest::qWait(1100);
        {
            RunningDock halvorn(environment);
            QVERIFY(halvorn.started());
            QVERIFY(!RunningDock::settledWindow().isEmpty());
        }
        // Written again as the program quit.
        QVERIFY(QFileInfo(file).lastModified() > written);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const DockConfiguration after = DockConfiguration::fromJson(saved.readAll());
        QCOMPARE(QStringList(after.desktopOptions().displayNames.keys()), (QStringList { ids[1], ids[0] }));
        QCOMPARE(after.desktopOptions().attachedDisplays, (QStringList { ids[1], ids[0] }));
        QCOMPARE(after.display, u"attached"_s);
    }
};

QTEST_MAIN(ScreensSectionX11Test)
#include "ScreensSectionX11Test.moc"
