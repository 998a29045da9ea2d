#include "services/spaces/SpaceImportModel.h"

#include "services/spaces/SpaceFileReader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// The model behind the Spaces window, reading real files in a temporary folder.
class SpaceImportModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }
    static QByteArray space(const QString &name)
    {
        return "{\"format\":1,\"name\":\"" + name.toUtf8()
            + "\",\"appearance\":{},\"widgets\":[],\"images\":[]}";
    }

    // Waits for the outcome of the read that was started last.
    static void waitForOutcome(SpaceImportModel &model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model.name() || !model.error().isEmpty(), 20000);
    }

private Q_SLOTS:
    void showsTheSpaceOrWhyNot_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("a good file") << "good"
                                     << "Studio"
                                     << "";
        QTest::newRow("fifo") << "fifo"
                              << ""
                              << "That is not a file, so it cannot be opened as a Space.";
        QTest::newRow("zero device behind a link")
            << "zero"
            << ""
            << "That is not a file, so it cannot be opened as a Space.";
        QTest::newRow("oversized file") << "large"
                                        << ""
                                        << "That Space is larger than 25.2 MB, the largest this opens.";
        QTest::newRow("not a Space") << "text"
                                     << ""
                                     << "This file is not a Space Halvorn can open.";
    }
    void showsTheSpaceOrWhyNot()
    {
        QFETCH(QString, what);
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(what + ".halvornspace");
        if (what == "good") {
            QVERIFY(!write(what + ".halvornspace", space(name)).isEmpty());
        } else if (what == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (what == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (what == "large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(SpaceFileReader::maximumBytes + 1));
        } else {
            QVERIFY(!write(what + ".halvornspace", "Just some notes.").isEmpty());
        }

        // A writer that comes to the FIFO late, in case a read waits for one.
        std::atomic<bool> writerCame = false;
        std::thread writer;
        if (what == "fifo") {
            writer = std::thread([&path, &writerCame] {
                std::this_thread::sleep_for(2s);
                writerCame = true;
                const int fifo
                    = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fifo >= 0) {
                    ::close(fifo);
                }
            });
        }
        const auto joinWriter = qScopeGuard([&writer] {
            if (writer.joinable()) {
                writer.join();
            }
        });

        SpaceImportModel model;
        QThread *publishedOn = nullptr;
        connect(&model, &SpaceImportModel::changed, this,
                [&publishedOn] { publishedOn = QThread::currentThread(); });
        model.read(path);
        // The read itself waits for nothing: not for a writer, not for the end of a device.
        QVERIFY(!writerCame);
        QCOMPARE(model.file(), path);
        waitForOutcome(model);
        QCOMPARE(model.name().value_or(QString()), name);
        QCOMPARE(model.name().has_value(), !name.isEmpty());
        QCOMPARE(model.error(), error);
        QCOMPARE(publishedOn, QThread::currentThread());
    }

    void theNewestReadIsShown()
    {
        const QString first = write("first.halvornspace", space("First"));
        const QString second = write("second.halvornspace", space("Second"));
        const QString damaged = write("damaged.halvornspace", "{");
        SpaceImportModel model;
        model.read(first);
        model.read(damaged);
        model.read(second);
        waitForOutcome(model);
        // The earlier reads have finished by now too, and none of them took the window's place.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
        QCOMPARE(model.file(), second);
        QCOMPARE(model.name(), std::optional<QString>("Second"));
        QCOMPARE(model.error(), QString());

        // A failing read after a good one clears what was shown.
        model.read(damaged);
        QCOMPARE(model.name(), std::nullopt);
        waitForOutcome(model);
        QCOMPARE(model.error(), QString("This file is not a Space Halvorn can open."));
    }
};

QTEST_GUILESS_MAIN(SpaceImportModelTest)
#include "SpaceImportModelTest.moc"
