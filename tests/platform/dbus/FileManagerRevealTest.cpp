/*
 * Tests that a file is shown through the file manager's D-Bus service, and that its folder takes
 * over when no file manager runs or the call fails. The first tests use FileManagerReveal alone
 * and watch its unanswered signal. The table test goes through a DesktopOpener whose folder
 * opening is replaced, and checks who was asked and whether the failure was told. Each test that
 * registers the fake file manager removes it at the end, as other cases need the name to be free.
 */
#include "platform/dbus/FileManagerReveal.h"

#include "platform/files/DesktopOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");

// Stands in for the desktop's file manager and keeps the items it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;
    bool refuse = false;

public Q_SLOTS:
    // The last parameter is not part of the D-Bus signature: QtDBus fills it with the call itself,
    // which is needed to build an error reply.
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        Q_UNUSED(startupId);
        if (refuse) {
            // Without this, QtDBus would answer the call with an empty success when the slot
            // returns.
            message.setDelayedReply(true);
            QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, "no window"));
            return;
        }
        shown.append(uris);
    }
};

// The desktop's opener where the desktop opens folders only when `opens` says so.
class FolderOpener : public DesktopOpener
{
public:
    bool opens = false;
    QStringList asked;

protected:
    // Replaces the real opening of a folder, so no window appears during the test. The result
    // tells the base class whether the folder could be opened.
    bool openDirectory(const QString &path) override
    {
        asked.append(path);
        return opens;
    }
};

} // namespace

class FileManagerRevealTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("HALVORN_PRIVATE_BUS")) {
            QSKIP("needs the private session bus of with-session-bus.sh");
        }
    }

    void opensFolderWithoutFileManager()
    {
        FileManagerReveal reveal;
        QSignalSpy unanswered(&reveal, &FileManagerReveal::unanswered);
        reveal.reveal("/tmp/reports/../reports/Q3 plan.pdf");
        // Checked without waiting: with no file manager on the bus, the signal has to come before
        // reveal returns. The folder it carries is cleaned of "..", so "/tmp/reports/../reports"
        // becomes "/tmp/reports".
        QCOMPARE(unanswered.count(), 1);
        QCOMPARE(unanswered.at(0).at(0).toString(), "/tmp/reports");
    }

    void asksFileManagerToShowItem()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeFileManager manager;
        QVERIFY(
            bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(serviceName));

        FileManagerReveal reveal;
        QSignalSpy unanswered(&reveal, &FileManagerReveal::unanswered);
        reveal.reveal("/tmp/reports/Q3 plan.pdf");
        QTRY_COMPARE(manager.shown.size(), 1);
        // The path travels as a file URI, with the space encoded as "%20".
        QCOMPARE(manager.shown.at(0), QStringList { "file:///tmp/reports/Q3%20plan.pdf" });

        // A file manager that fails the call leaves the item to the folder.
        manager.refuse = true;
        reveal.reveal("/tmp/reports/Q3 plan.pdf");
        // The refusal comes back through the event loop, so this has to poll. The refused call is
        // not recorded, which keeps the number of shown items at 1.
        QTRY_COMPARE(unanswered.count(), 1);
        QCOMPARE(unanswered.at(0).at(0).toString(), "/tmp/reports");
        QCOMPARE(manager.shown.size(), 1);

        bus.unregisterService(serviceName);
        bus.unregisterObject("/org/freedesktop/FileManager1");
    }

    void tellsOfAnItemItCouldNotShow_data()
    {
        // The first two columns set the scene: what the file manager does, and whether folders can
        // be opened. The other two state whether the folder is tried at all and whether the user's
        // side is told that nothing worked.
        QTest::addColumn<QString>("fileManager");
        QTest::addColumn<bool>("folderOpens");
        QTest::addColumn<bool>("folderAsked");
        QTest::addColumn<bool>("told");
        QTest::newRow("shown by the file manager") << "shows" << false << false << false;
        QTest::newRow("no file manager, the folder opens") << "none" << true << true << false;
        QTest::newRow("no file manager, nothing opens folders") << "none" << false << true << true;
        QTest::newRow("the file manager refuses, nothing opens folders")
            << "refuses" << false << true << true;
    }

    void tellsOfAnItemItCouldNotShow()
    {
        QFETCH(QString, fileManager);
        QFETCH(bool, folderOpens);
        QFETCH(bool, folderAsked);
        QFETCH(bool, told);
        QTemporaryDir reports;
        QVERIFY(reports.isValid());
        QFile item(reports.filePath("Q3 plan.pdf"));
        QVERIFY(item.open(QIODevice::WriteOnly));
        item.close();
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeFileManager manager;
        manager.refuse = fileManager == "refuses";
        if (fileManager != "none") {
            QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &manager,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService(serviceName));
        }

        FolderOpener opener;
        opener.opens = folderOpens;
        QStringList unshown;
        opener.whenUnshown([&unshown](const QString &folder) { unshown.append(folder); });
        // True in all four rows, even where nothing can show the item: that failure is reported
        // later, through the callback.
        QVERIFY(opener.reveal(item.fileName()));
        // Waits for whichever event ends the row's path. The callback's list is then compared at
        // once, so it has to be filled by the time the folder request is seen.
        if (fileManager == "shows") {
            QTRY_COMPARE(manager.shown.size(), 1);
        } else {
            QTRY_COMPARE(opener.asked.size(), 1);
        }
        const QStringList folder { reports.path() };
        QCOMPARE(opener.asked, folderAsked ? folder : QStringList());
        QCOMPARE(unshown, told ? folder : QStringList());

        // In the rows without a file manager there is nothing to remove, and the results are not
        // checked.
        bus.unregisterService(serviceName);
        bus.unregisterObject("/org/freedesktop/FileManager1");
    }
};

QTEST_GUILESS_MAIN(FileManagerRevealTest)
#include "FileManagerRevealTest.moc"
