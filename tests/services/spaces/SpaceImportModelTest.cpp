/*
 * Drives SpaceImportModel through reading, previewing and applying, with real files, a picker that
 * answers from a field and an apply function that records or refuses. A read returns at once and
 * its outcome arrives later through the event loop, so tests call waitForOutcome() before they
 * look at preview(), message() or failed(). The fields m_files, m_refusal and m_applied are shared
 * between the tests and the models they make, and init() resets them. The temporary folder is not
 * emptied between tests.
 */
#include "services/spaces/SpaceImportModel.h"

#include "model/common/DomainError.h"
#include "services/spaces/SpaceFileReader.h"
#include "support/AnsweringFilePicker.h"
#include "support/Pictures.h"
#include "support/SpaceFixtures.h"

#include <QFutureWatcher>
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
using namespace Qt::StringLiterals;

// The model behind the Spaces window, reading real files in a temporary folder.
class SpaceImportModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Models work on this very object: an answer set after a model was made is still the one it
    // gets, and its requests can be read back here.
    AnsweringFilePicker m_files;
    // What the model's apply function does: succeed, or refuse with this sentence.
    std::optional<QString> m_refusal;
    // Holds the previews that were accepted, in order; a refusal throws before anything is
    // appended.
    QList<SpacePreview> m_applied;

    // Returns the path written, or an empty string if writing failed.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }
    // The name serves as both the file name and the Space's own name, so a test can compare the
    // preview with what it passed in.
    QString space(const QString &name) const
    {
        return write(name + u".halvornspace"_s, SpaceFixtures::bytes(SpaceFixtures::space(name)));
    }
    // The apply function looks at m_refusal when it is called, not when the model is made, so a
    // test can switch between refusal and success on one model.
    std::unique_ptr<SpaceImportModel> model()
    {
        return std::make_unique<SpaceImportModel>(m_files, [this](const SpacePreview &preview) {
            if (m_refusal) {
                throw DomainError(*m_refusal);
            }
            m_applied.append(preview);
            return QUuid::createUuid();
        });
    }
    static void waitForOutcome(SpaceImportModel &model)
    {
        // The macro keeps processing events while it waits; a plain sleep would hold up the
        // delivery of the outcome to this thread.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isReading(), 20000);
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so no refusal, answer or applied preview
    // carries over.
    void init()
    {
        m_files = {};
        m_refusal.reset();
        m_applied.clear();
    }

    // An empty name stands for no preview and an empty error for no message, so one set of checks
    // serves good and bad files alike.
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
                                        << "That Space is 25.2 MB; the largest this opens is 25.2 MB.";
        // Sizes are told in decimal megabytes: 100'000'000 bytes is 100 MB.
        QTest::newRow("far larger file") << "huge"
                                         << ""
                                         << "That Space is 100 MB; the largest this opens is 25.2 MB.";
        QTest::newRow("not a Space") << "text"
                                     << ""
                                     << "That file isn't a Space, or it is damaged.";
    }
    void showsTheSpaceOrWhyNot()
    {
        QFETCH(QString, what);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QString path = m_dir.filePath(what + ".halvornspace");
        // The good file is named after the Space, "Studio", so the path is replaced; the other
        // cases create their object at the path built above.
        if (what == "good") {
            path = space(name);
        } else if (what == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (what == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (what == "large" || what == "huge") {
            QFile file(path);
            // Growing the file with resize() sets its length without writing the contents.
            QVERIFY(file.open(QIODevice::WriteOnly)
                    && file.resize(what == "large" ? SpaceFileReader::maximumBytes + 1 : 100'000'000));
        } else {
            QVERIFY(!write(what + ".halvornspace", "Just some notes.").isEmpty());
        }

        // A writer that comes to the FIFO late, in case a read waits for one.
        std::atomic<bool> writerCame = false;
        std::thread writer;
        if (what == "fifo") {
            writer = std::thread([&path, &writerCame] {
                // Two seconds is the grace a blocked read gets. If read() hung on opening the
                // FIFO, this writer would release it, and the flag, set before the open, would
                // already be true: the test fails instead of hanging.
                std::this_thread::sleep_for(2s);
                writerCame = true;
                // With O_NONBLOCK, opening a FIFO that has no reader fails at once, so the thread
                // ends and can be joined.
                const int fifo
                    = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fifo >= 0) {
                    ::close(fifo);
                }
            });
        }
        // A failing check returns early, and destroying a thread that is still joinable ends the
        // program. The join also has to come before path and writerCame go, since the thread uses
        // both by reference.
        const auto joinWriter = qScopeGuard([&writer] {
            if (writer.joinable()) {
                writer.join();
            }
        });

        const auto spaces = model();
        // Null until a change is signalled, so the last comparison also fails if none ever is.
        QThread *publishedOn = nullptr;
        connect(spaces.get(), &SpaceImportModel::changed, this,
                [&publishedOn] { publishedOn = QThread::currentThread(); });
        spaces->read(path);
        // The read itself waits for nothing: not for a writer, not for the end of a device.
        QVERIFY(!writerCame);
        // No events have been processed since read(), so even a read that has already ended is not
        // shown yet.
        QVERIFY(spaces->isReading());
        QVERIFY(!spaces->preview());
        waitForOutcome(*spaces);
        // For the good file this compares "Studio", no message and not failed; for the text file,
        // no name, the sentence and failed.
        QCOMPARE(spaces->preview() ? spaces->preview()->space.name : QString(), name);
        QCOMPARE(spaces->message().value_or(QString()), error);
        QCOMPARE(spaces->failed(), !error.isEmpty());
        QCOMPARE(publishedOn, QThread::currentThread());
    }

    void theNewestReadIsShown()
    {
        // The files are written first so that the three reads start back to back. Either earlier
        // one would leave a trace if it won: "First" as the preview, or the message for the
        // damaged file.
        const QString first = space(u"First"_s);
        const QString second = space(u"Second"_s);
        const QString damaged = write(u"damaged.halvornspace"_s, "{");
        const auto spaces = model();
        spaces->read(first);
        spaces->read(damaged);
        spaces->read(second);
        waitForOutcome(*spaces);
        // Every read has ended by now, each watcher gone with it, and none of the earlier ones
        // took the window's place.
        QTRY_VERIFY_WITH_TIMEOUT(spaces->findChildren<QFutureWatcherBase *>().isEmpty(), 20000);
        QCOMPARE(spaces->preview()->space.name, u"Second"_s);
        QCOMPARE(spaces->message(), std::nullopt);
    }

    // Reads at once in several windows' models, with the shared pool smaller than the reads: each
    // ends with its own Space or its own sentence, whatever else holds the shared threads.
    void readsAtOnceEachEnd_data()
    {
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("sharedThreads");
        // Gives six rows, from 2 reads on 1 thread to 8 reads on 2. A read that held a shared
        // thread while waiting for more work from the same pool would stall here and show up as a
        // time-out.
        for (const int threads : { 1, 2 }) {
            for (const int reads : { 2, 3, 8 }) {
                QTest::addRow("%d reads, %d shared threads", reads, threads) << reads << threads;
            }
        }
    }
    void readsAtOnceEachEnd()
    {
        QFETCH(int, reads);
        QFETCH(int, sharedThreads);
        QThreadPool &shared = *QThreadPool::globalInstance();
        const int before = shared.maxThreadCount();
        shared.setMaxThreadCount(sharedThreads);
        // The global pool belongs to the whole process, so its size is put back even when a check
        // returns early.
        const auto restore = qScopeGuard([&shared, before] { shared.setMaxThreadCount(before); });

        // Every other file is damaged; the Spaces carry pictures, so each read decodes some.
        const QByteArray png = Pictures::png(Pictures::solid(64, 48, Qt::blue));
        std::vector<std::unique_ptr<SpaceImportModel>> models;
        QStringList expected;
        // Even numbers are good and odd ones damaged. With 3 reads, "Space 0" and "Space 2" should
        // load while "Space 1" gets the sentence. Reads start inside the loop, while later files
        // are still being written.
        for (int i = 0; i < reads; ++i) {
            const QString name = u"Space %1"_s.arg(i);
            const QString path = i % 2 == 0
                ? write(
                    name + u".halvornspace"_s,
                    SpaceFixtures::bytes(SpaceFixtures::space(
                        name, {}, { SpaceFixtures::image(u"a"_s, png), SpaceFixtures::image(u"b"_s, png) })))
                : write(name + u".halvornspace"_s, "{");
            expected.append(i % 2 == 0 ? name : u"That file isn't a Space, or it is damaged."_s);
            models.push_back(model());
            models.back()->read(path);
        }
        // Gives one line per model in the order of the reads, so a failed comparison tells which
        // read is stuck or got another's result.
        const auto outcomes = [&models] {
            QStringList shown;
            for (const auto &spaces : models) {
                shown.append(spaces->isReading()     ? u"still reading"_s
                                 : spaces->preview() ? spaces->preview()->space.name
                                     + u", %1 pictures"_s.arg(spaces->preview()->images.size())
                                                     : spaces->message().value_or(u"nothing"_s));
            }
            return shown;
        };
        // Only the even entries are Spaces, hence the step of two: "Space 0" becomes "Space 0, 2
        // pictures".
        for (int i = 0; i < reads; i += 2) {
            expected[i] += u", 2 pictures"_s;
        }
        // outcomes() is evaluated anew on each try, with events processed in between.
        QTRY_COMPARE_WITH_TIMEOUT(outcomes(), expected, 20000);
    }

    // Empty, previewed, applied, apply failed, applied after all, and a new read after that.
    void goesThroughItsStates()
    {
        const auto spaces = model();
        // Applying with nothing read does nothing and leaves no message either.
        spaces->apply();
        QVERIFY(m_applied.isEmpty());
        QCOMPARE(spaces->message(), std::nullopt);

        spaces->read(space(u"Studio"_s));
        // Until the check is done there is nothing to apply.
        spaces->apply();
        QVERIFY(m_applied.isEmpty());
        waitForOutcome(*spaces);

        m_refusal = u"You already have the most profiles Halvorn keeps (20)."_s;
        spaces->apply();
        // A refusal keeps the preview, which is what lets the next apply() succeed without a new
        // read.
        QVERIFY(spaces->preview());
        QVERIFY(spaces->failed());
        QVERIFY(!spaces->applied());
        QCOMPARE(spaces->message(), m_refusal);

        m_refusal.reset();
        spaces->apply();
        // Exactly one, so neither the two early calls nor the refused one got through.
        QCOMPARE(m_applied.size(), 1);
        QCOMPARE(m_applied.first().space.name, u"Studio"_s);
        QVERIFY(spaces->applied());
        QVERIFY(!spaces->failed());
        // The invisible characters U+2068 and U+2069 isolate the name, so that a right-to-left
        // name does not reorder the sentence around it.
        QCOMPARE(spaces->message(), u"“\u2068Studio\u2069” is now a profile, and it is the active one."_s);
        QCOMPARE(spaces->preview()->space.name, u"Studio"_s);

        spaces->read(space(u"Evening"_s));
        // The old result is cleared as soon as a new read starts, before its outcome is known.
        QVERIFY(!spaces->applied());
        QCOMPARE(spaces->message(), std::nullopt);
        waitForOutcome(*spaces);
        QCOMPARE(spaces->preview()->space.name, u"Evening"_s);

        spaces->read(write(u"damaged.halvornspace"_s, "{"));
        waitForOutcome(*spaces);
        // A failed read leaves no preview, so "Evening" must not remain on show beside the error.
        QVERIFY(!spaces->preview());
        QVERIFY(spaces->failed());
    }

    void aBlankNameIsConfirmedAsImportedSpace()
    {
        const auto spaces = model();
        // Written directly instead of through space(), which would put the blanks and the line
        // break into the file name. The substitute name shows in the confirmation, although the
        // apply function returns nothing but an id.
        spaces->read(write(u"blank.halvornspace"_s, SpaceFixtures::bytes(SpaceFixtures::space(u"  \n"_s))));
        waitForOutcome(*spaces);
        spaces->apply();
        QCOMPARE(spaces->message(),
                 u"“\u2068Imported Space\u2069” is now a profile, and it is the active one."_s);
    }

    void choosesThroughTheOpenPanel()
    {
        const auto spaces = model();
        // The picker has no answer yet, which counts as cancelling.
        spaces->choose();
        QCOMPARE(m_files.requests.size(), 1);
        // Refers into the list of requests, so it must not be used after the next choose(), which
        // may add to that list.
        const FilePicker::Request &request = m_files.requests.first();
        // By the extension, so that a Space shows also where the MIME type is not installed.
        QCOMPARE(request.nameFilters,
                 QStringList({ u"Halvorn Space (*.halvornspace)"_s, u"All files (*)"_s }));
        QVERIFY(!request.multiple && !request.save);
        QCOMPARE(request.message, u"Choose a Space to look at. Nothing is applied until you say so."_s);
        // Cancelled: nothing changes.
        QVERIFY(!spaces->isReading() && !spaces->preview() && !spaces->message());

        m_files.answer = { space(u"Chosen"_s) };
        // Choosing a file starts the read by itself; the test makes no call to read().
        spaces->choose();
        waitForOutcome(*spaces);
        QCOMPARE(spaces->preview()->space.name, u"Chosen"_s);
    }
};

// The QCoreApplication made here supplies the event loop that the waits depend on.
QTEST_GUILESS_MAIN(SpaceImportModelTest)
#include "SpaceImportModelTest.moc"
