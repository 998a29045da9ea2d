#include "ui/shell/ErrorNotices.h"

#include "platform/Notifier.h"
#include "services/handover/DockHandOver.h"
#include "services/handover/DockPreferences.h"
#include "services/updates/UpdateController.h"
#include "support/MemoryDockServices.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/dock/DockContentContainer.h"
#include "ui/dock/DockPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/NoticeWindow.h"
#include "ui/shell/PanelNotice.h"
#include "ui/shell/ShellCommands.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/StatusItem.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Keeps the notifications it was asked to post, or plays a desktop without a notification service.
class PostingNotifier : public Notifier
{
public:
    void post(const QString &title, const QString &body) override { posted.append(title + u": "_s + body); }
    QCoro::Task<bool> deliver(const QString &title, const QString &body) override
    {
        if (serviceRuns) {
            post(title, body);
        }
        co_return serviceRuns;
    }
    QCoro::Task<bool> requestPermission() override { co_return true; }

    QStringList posted;
    bool serviceRuns = true;
};

// The shell's side of a message.
struct NoticeShell
{
    TestStore test;
    PostingNotifier notifier;
    RecordingOpener opener;
    AppStore *store = nullptr;
    DialogFilePicker files;
    std::unique_ptr<ShellWindows> windows;
    std::unique_ptr<WidgetOpener> widgets;
    MenuBarPanel statusPanel;
    std::unique_ptr<ErrorNotices> notices;

    MemoryDockServices desktop;
    QTemporaryDir preferencesFolder;
    DockPreferences preferences { preferencesFolder.path() };
    std::unique_ptr<DockController> docks;
    // A copy whose update settings were changed: its controller tells why it will not check.
    UpdateController updates { UpdateController::Setup {
        BuildInfo { { BuildInfoKey::feedAddress, u"https://example.com/updates/appcast.xml"_s } } } };
    std::unique_ptr<ShellCommands> commands;

    // serviceRuns: a notification service takes what is posted. settings: what config.json holds
    // at start, when anything.
    explicit NoticeShell(bool serviceRuns = true, const QByteArray &settings = {})
    {
        notifier.serviceRuns = serviceRuns;
        test.environment.notifier = &notifier;
        if (!settings.isEmpty()) {
            QFile file(test.configPath());
            if (file.open(QIODevice::WriteOnly)) {
                file.write(settings);
            }
        }
        store = &test.create();
        windows = std::make_unique<ShellWindows>(*store, files);
        widgets = std::make_unique<WidgetOpener>(*store, *windows, test.clock);
        // The size of the offscreen screen, where the notice is kept.
        desktop.displays.set({ MemoryDisplayList::display(u"A"_s, { 0, 0, 800, 600 }) });
        docks = std::make_unique<DockController>(*store, preferences, desktop.services(test.clock));
        commands = std::make_unique<ShellCommands>(*store, *windows, *docks, updates, opener);
        notices = std::make_unique<ErrorNotices>(*store, *windows, *widgets, docks.get());
    }

    // The docks shown, as when the program has started.
    void showDocks()
    {
        docks->setMayShow(true);
        test.clock.advance(40ms);
        QTRY_VERIFY(docks->panel(u"A"_s) && docks->panel(u"A"_s)->isShown());
    }

    // A workflow whose only step is gone, run from its panel's "Run Now" or its tile.
    void runMissingStep() const { store->runWorkflow({ test.folder.filePath(u"Gone.txt"_s) }); }
};

const QString missingStep
    = u"\u201c\u2068Gone.txt\u2069\u201d isn't there any more, so this workflow didn't run."_s;

// With HALVORN_TEST_RENDERS naming a folder, the notice is drawn there in both schemes.
void keepNoticeRenders(QWidget &notice, const QString &name)
{
    const QString folder = qEnvironmentVariable("HALVORN_TEST_RENDERS");
    if (folder.isEmpty()) {
        return;
    }
    const QPalette before = notice.palette();
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        notice.setPalette(Theme::palette(scheme));
        QImage image(notice.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(scheme == ColorScheme::dark ? Qt::black : Qt::white);
        notice.render(&image);
        image.save(folder + u'/' + name + (scheme == ColorScheme::dark ? u"-dark.png"_s : u"-light.png"_s));
    }
    notice.setPalette(before);
}

} // namespace

// Where the outcome of an action reaches the user when the tray cannot show it.
class ErrorNoticesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMessageReachesTheUser_data()
    {
        QTest::addColumn<QString>("open");
        QTest::newRow("in the open widget panel") << u"widget panel"_s;
        // The status panel shows no message of its own.
        QTest::newRow("as a notification, with the status panel open") << u"status panel"_s;
        QTest::newRow("as a notification, with nothing open") << QString();
    }

    void aMessageReachesTheUser()
    {
        QFETCH(QString, open);
        NoticeShell shell;
        if (open == u"widget panel") {
            shell.store->add(u"workflow"_s);
            shell.widgets->open(shell.store->widgets().constLast());
            QVERIFY(QTest::qWaitForWindowExposed(shell.widgets->panel()));
        } else if (open == u"status panel") {
            shell.statusPanel.show(QRect(600, 0, 24, 24), *shell.store);
        }
        shell.runMissingStep();
        QCOMPARE(shell.store->error(), std::optional<QString>(missingStep));
        if (open == u"widget panel") {
            QCOMPARE(shell.widgets->panel()->notice().text(), missingStep);
        }
        QTRY_COMPARE(shell.notifier.posted,
                     open == u"widget panel" ? QStringList() : QStringList { u"Halvorn: "_s + missingStep });
        shell.statusPanel.hide();
    }

    // Without a notification service the message shows in a notice of the program's own, over the
    // middle of the dock; a newer one takes its place, and each way of closing it dismisses it.
    void withoutANotificationServiceANoticeShowsByTheDock_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("its button") << u"button"_s;
        QTest::newRow("a click on it") << u"click"_s;
        QTest::newRow("Escape") << u"escape"_s;
    }
    void withoutANotificationServiceANoticeShowsByTheDock()
    {
        QFETCH(QString, closing);
        NoticeShell shell(false);
        shell.showDocks();
        shell.runMissingStep();
        QTRY_VERIFY(shell.notices->notice() && shell.notices->notice()->isVisible());
        NoticeWindow &notice = *shell.notices->notice();
        QCOMPARE(notice.text(), missingStep);
        QVERIFY(shell.notifier.posted.isEmpty());
        const DockPanel &dock = *shell.docks->panel(u"A"_s);
        const QRect content(dock.mapToGlobal(dock.container()->contentFrame().topLeft()),
                            dock.container()->contentFrame().size());
        QTRY_COMPARE(notice.geometry().bottom() + 1 + NoticeWindow::gap, content.top());
        QVERIFY(std::abs(notice.geometry().center().x() - content.center().x()) <= 1);
        keepNoticeRenders(notice, u"NoticeWindow"_s);

        shell.store->setError(u"Another \u202Egnp.exe"_s);
        QCOMPARE(notice.text(), u"Another gnp.exe"_s);
        if (closing == u"button"_s) {
            notice.dismissButton()->click();
        } else if (closing == u"click"_s) {
            QTest::mouseClick(&notice, Qt::LeftButton, {}, QPoint(notice.width() / 2, 6));
        } else {
            QTest::keyClick(&notice, Qt::Key_Escape);
        }
        QVERIFY(!notice.isVisible());
        QCOMPARE(shell.store->error(), std::nullopt);
    }

    // "Check for Updates…" in a copy whose update settings are wrong opens the settings, whose
    // alert tells why; nothing else repeats it, neither a notification nor a notice by the dock. A
    // minimised settings window comes back for it.
    void checkingForUpdatesSaysWhyOnlyInTheSettings_data()
    {
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("with a notification service") << true << false;
        QTest::newRow("without one") << false << false;
        QTest::newRow("settings minimised, without a notification service") << false << true;
    }
    void checkingForUpdatesSaysWhyOnlyInTheSettings()
    {
        QFETCH(bool, serviceRuns);
        QFETCH(bool, minimised);
        NoticeShell shell(serviceRuns);
        shell.showDocks();
        if (minimised) {
            shell.windows->showSettings();
            shell.windows->settingsWindow()->showMinimized();
            QVERIFY(shell.windows->settingsWindow()->isMinimized());
        }
        shell.commands->run(ShellCommand::updates);
        QWidget *settings = shell.windows->settingsWindow();
        QVERIFY(settings && settings->isVisible() && !settings->isMinimized());
        auto *view = settings->findChild<SettingsView *>();
        QVERIFY(view);
        QTRY_VERIFY(view->alert().box() && view->alert().box()->isVisible());
        QVERIFY(shell.store->error());
        QCOMPARE(view->alert().box()->text(), *shell.store->error());
        QTest::qWait(100);
        QVERIFY(!shell.notices->notice() || !shell.notices->notice()->isVisible());
        QCOMPARE(shell.notifier.posted, QStringList());
        view->alert().box()->buttons().first()->click();
        QVERIFY(!shell.store->error());
        settings->close();
    }

    // A sentence of several lines gets all of them, and the notice still ends above the dock.
    void aLongMessageGetsEveryLine()
    {
        NoticeShell shell(false);
        shell.showDocks();
        const QString sentence
            = u"The desktop dock preferences could not be read, so they were left as they "
              u"were. Check that the desktop's settings can be read, then choose the layout "
              u"again."_s;
        shell.store->setError(sentence);
        QTRY_VERIFY(shell.notices->notice() && shell.notices->notice()->isVisible());
        NoticeWindow &notice = *shell.notices->notice();
        QLabel *text = nullptr;
        for (QLabel *label : notice.findChildren<QLabel *>()) {
            if (label->text() == sentence) {
                text = label;
            }
        }
        QVERIFY(text);
        QVERIFY(text->heightForWidth(text->width()) >= 3 * text->fontMetrics().height());
        QTRY_VERIFY2(text->height() >= text->heightForWidth(text->width()),
                     qPrintable(u"%1 of %2"_s.arg(text->height()).arg(text->heightForWidth(text->width()))));
        QVERIFY(text->geometry().bottom() < notice.height());
        const DockPanel &dock = *shell.docks->panel(u"A"_s);
        QTRY_COMPARE(notice.geometry().bottom() + 1 + NoticeWindow::gap,
                     dock.mapToGlobal(dock.container()->contentFrame().topLeft()).y());
        keepNoticeRenders(notice, u"NoticeWindow-long"_s);
    }

    // Settings that could not be loaded are told at start where a failed save is told, though
    // the store said so before the shell was made; a notice that came before the docks moves to
    // them once they show.
    void damagedSettingsAreToldAtStart_data()
    {
        QTest::addColumn<bool>("serviceRuns");
        QTest::newRow("as a notification") << true;
        QTest::newRow("in a notice by the dock, without a notification service") << false;
    }
    void damagedSettingsAreToldAtStart()
    {
        QFETCH(bool, serviceRuns);
        NoticeShell shell(serviceRuns, "{ \"profiles\": [");
        const std::optional<QString> message = shell.store->error();
        QVERIFY(message
                && message->startsWith(u"Could not load settings. The original file was preserved as "_s));
        if (serviceRuns) {
            QTRY_COMPARE(shell.notifier.posted, QStringList { u"Halvorn: "_s + *message });
            QVERIFY(!shell.notices->notice());
            return;
        }
        QTRY_VERIFY(shell.notices->notice() && shell.notices->notice()->isVisible());
        NoticeWindow &notice = *shell.notices->notice();
        QCOMPARE(notice.text(), *message);
        // A sentence of several lines is shown whole.
        const QLabel *label = notice.findChild<QLabel *>();
        QVERIFY(label && label->height() >= label->heightForWidth(label->width()));
        shell.showDocks();
        const DockPanel &dock = *shell.docks->panel(u"A"_s);
        const QRect content(dock.mapToGlobal(dock.container()->contentFrame().topLeft()),
                            dock.container()->contentFrame().size());
        QTRY_COMPARE(notice.geometry().bottom() + 1 + NoticeWindow::gap, content.top());
        QVERIFY(std::abs(notice.geometry().center().x() - content.center().x()) <= 1);
        QVERIFY(notice.isVisible());
        keepNoticeRenders(notice, u"NoticeWindow-start"_s);
    }

    // "Restore the Desktop Dock" from the tray's menu closes the menu: what it did shows at once,
    // not only when the status panel is opened again.
    void restoringTheDesktopDockSaysWhatItDidAtOnce()
    {
        NoticeShell shell(false);
        shell.showDocks();
        shell.commands->run(ShellCommand::restoreDock);
        QTRY_VERIFY(shell.notices->notice() && shell.notices->notice()->isVisible());
        QCOMPARE(shell.notices->notice()->text(), DockHandOver::noDesktopDockSentence());
        QVERIFY(!shell.statusPanel.isShowing());
    }

    // The panel shows what comes while it is open, not an older message; its close button
    // clears the message, and the panel makes room for it and gives it back.
    void thePanelShowsOnlyWhatComesWhileItIsOpen()
    {
        NoticeShell shell;
        shell.runMissingStep();
        shell.store->add(u"workflow"_s);
        shell.widgets->open(shell.store->widgets().constLast());
        WidgetPanelWindow *panel = shell.widgets->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->notice().text(), QString());
        const double plain = panel->fittingHeight();

        shell.runMissingStep();
        QCOMPARE(panel->notice().text(), missingStep);
        QTRY_VERIFY(panel->fittingHeight() > plain);
        QAbstractButton *dismiss = nullptr;
        for (QAbstractButton *button : panel->notice().findChildren<QAbstractButton *>()) {
            dismiss = button->accessibleName() == u"Dismiss the message"_s ? button : dismiss;
        }
        QVERIFY(dismiss);
        dismiss->click();
        QCOMPARE(shell.store->error(), std::nullopt);
        QCOMPARE(panel->notice().text(), QString());
        QTRY_COMPARE(panel->fittingHeight(), plain);
    }
};

QTEST_MAIN(ErrorNoticesTest)
#include "ErrorNoticesTest.moc"
