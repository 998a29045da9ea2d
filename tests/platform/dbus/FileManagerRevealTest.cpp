#include "platform/dbus/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QSignalSpy>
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
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        Q_UNUSED(startupId);
        if (refuse) {
            message.setDelayedReply(true);
            QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, "no window"));
            return;
        }
        shown.append(uris);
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
        QCOMPARE(manager.shown.at(0), QStringList { "file:///tmp/reports/Q3%20plan.pdf" });

        // A file manager that fails the call leaves the item to the folder.
        manager.refuse = true;
        reveal.reveal("/tmp/reports/Q3 plan.pdf");
        QTRY_COMPARE(unanswered.count(), 1);
        QCOMPARE(unanswered.at(0).at(0).toString(), "/tmp/reports");
        QCOMPARE(manager.shown.size(), 1);

        bus.unregisterService(serviceName);
        bus.unregisterObject("/org/freedesktop/FileManager1");
    }
};

QTEST_GUILESS_MAIN(FileManagerRevealTest)
#include "FileManagerRevealTest.moc"
