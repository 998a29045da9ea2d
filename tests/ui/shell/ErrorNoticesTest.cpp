#include "ui/shell/ErrorNotices.h"

#include "platform/Notifier.h"
#include "support/TestStore.h"
#include "ui/shell/ApplicationMenu.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/PanelNotice.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/StatusItem.h"
#include "ui/shell/WidgetOpener.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QAbstractButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the notifications it was asked to post.
class PostingNotifier : public Notifier
{
public:
    void post(const QString &title, const QString &body) override { posted.append(title + u": "_s + body); }
    QCoro::Task<bool> requestPermission() override { co_return true; }

    QStringList posted;
};

// The shell's side of a message.
struct NoticeShell
{
    TestStore test;
    PostingNotifier notifier;
    AppStore *store = nullptr;
    DialogFilePicker files;
    std::unique_ptr<ShellWindows> windows;
    std::unique_ptr<WidgetOpener> widgets;
    MenuBarPanel statusPanel;
    std::unique_ptr<ErrorNotices> notices;

    NoticeShell()
    {
        test.environment.notifier = &notifier;
        store = &test.create();
        windows = std::make_unique<ShellWindows>(*store, files);
        widgets = std::make_unique<WidgetOpener>(*store, *windows, test.clock);
        notices = std::make_unique<ErrorNotices>(*store, statusPanel, *widgets);
    }

    // A workflow whose only step is gone, run from its panel's "Run Now" or its tile.
    void runMissingStep() const { store->runWorkflow({ test.folder.filePath(u"Gone.txt"_s) }); }
};

const QString missingStep = u"\u201cGone.txt\u201d isn't there any more, so this workflow didn't run."_s;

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
        QTest::newRow("in the open status panel") << u"status panel"_s;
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
        } else if (open == u"status panel") {
            QCOMPARE(shell.statusPanel.view()->message(), missingStep);
        }
        QCOMPARE(shell.notifier.posted,
                 open.isEmpty() ? QStringList { u"Halvorn: "_s + missingStep } : QStringList());
        shell.statusPanel.hide();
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
