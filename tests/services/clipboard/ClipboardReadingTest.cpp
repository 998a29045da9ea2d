#include "platform/clipboard/SystemPasteboard.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "services/clipboard/ClipboardWatcher.h"
#include "support/Files.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Formats offered and their content, in order.
using Formats = QList<QPair<QByteArray, QByteArray>>;

QByteArray noisyPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = random.generate() | 0xff000000u;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Another program owns the clipboard of a virtual X server: what it offers is read on the
// watcher's own thread and recorded; an owner that never answers holds up nothing, and one that
// sends in pieces is free again after the reading, whatever came of it.
class ClipboardReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_pasteboard = std::make_unique<SystemPasteboard>();
        m_store = std::make_unique<ClipboardStore>(m_folder->path());
        m_watcher = std::make_unique<ClipboardWatcher>(m_pasteboard.get(), *m_store, true);
    }
    void cleanup()
    {
        m_watcher.reset();
        m_owner.reset();
    }

    void recordsAnotherProgramsCopy_data();
    void recordsAnotherProgramsCopy();
    void ownerThatNeverAnswersHoldsUpNothing();
    void quittingDuringATransferLeavesTheOwnerFree();
    void copyMadeWhileReadingIsDropped();
    void otherProgramsPasteWhatIsUsed();

private:
    // What xclip reads of one format of the clipboard; the event loop runs meanwhile, so this
    // program can answer it.
    QByteArray paste(const QByteArray &target)
    {
        QProcess xclip;
        xclip.start("xclip", { "-o", "-selection", "clipboard", "-t", QString::fromLatin1(target) });
        if (!xclip.waitForStarted()) {
            return "(xclip did not start)";
        }
        const QDeadlineTimer deadline(10'000);
        while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        return xclip.readAllStandardOutput();
    }

    // Starts the program and waits until it offers the format (a change seen before may still
    // be the previous owner going away), or with no format until it says it owns the clipboard;
    // then until this program has seen a change, without which the heartbeat reads nothing.
    bool own(const QString &program, const QStringList &arguments, const QByteArray &format = {})
    {
        const qint64 before = m_pasteboard->changeCount();
        m_owner = std::make_unique<QProcess>();
        m_owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_owner->start(program, arguments);
        if (!m_owner->waitForStarted()) {
            return false;
        }
        if (format.isEmpty()) {
            if (!m_owner->waitForReadyRead(10'000)) {
                return false;
            }
        } else if (!offers(format)) {
            return false;
        }
        const QDeadlineTimer changed(10'000);
        while (m_pasteboard->changeCount() == before && !changed.hasExpired()) {
            QTest::qWait(20);
        }
        return m_pasteboard->changeCount() != before;
    }

    // Whether the clipboard's owner offers the format, asked until it does (10 s at most).
    bool offers(const QByteArray &format)
    {
        const std::atomic_bool running = false;
        const QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            const std::unique_ptr<PasteboardReader> reader = m_pasteboard->reader(running);
            if (reader && reader->targets().contains(format)) {
                return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder->filePath(name);
        writeFile(path, bytes);
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SystemPasteboard> m_pasteboard;
    std::unique_ptr<ClipboardStore> m_store;
    std::unique_ptr<ClipboardWatcher> m_watcher;
    std::unique_ptr<QProcess> m_owner;
};

void ClipboardReadingTest::recordsAnotherProgramsCopy_data()
{
    // The owner's program and its options: xclip, the Qt owner or the one that sends in pieces.
    QTest::addColumn<QStringList>("owner");
    // For xclip and the owner in pieces their one format and content; for the Qt owner pairs.
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");

    const QStringList xclip { "xclip" };
    const QStringList owner { HALVORN_CLIPBOARD_OWNER };
    const QStringList inPieces { HALVORN_INCREMENTAL_OWNER };
    QTest::newRow("xclip's one text")
        << xclip << Formats { { "UTF8_STRING", "copied by xclip" } } << true << "text"
        << "copied by xclip";
    // Large enough that xclip sends it in pieces.
    QTest::newRow("xclip's large picture")
        << xclip << Formats { { "image/png", noisyPng(400, 400) } } << true << "image" << QString();
    // xclip announces no size: the pieces pass the limit.
    QTest::newRow("xclip's text over the limit")
        << xclip << Formats { { "UTF8_STRING", QByteArray(4'000'000, 'x') } } << false << "text" << QString();
    QTest::newRow("a text in pieces") << inPieces << Formats { { "UTF8_STRING", QByteArray(90'000, 'p') } }
                                      << true << "text" << QString(90'000, u'p');
    QTest::newRow("a text in pieces announced over the limit")
        << (inPieces + QStringList { "--announce" })
        << Formats { { "UTF8_STRING", QByteArray(400'000, 'a') } } << false << "text" << QString();
    QTest::newRow("files with their names")
        << owner
        << Formats { { "text/uri-list", "file:///tmp/first%20file.txt\r\nfile:///tmp/second.txt\r\n" },
                     { "text/plain", "first file.txt\nsecond.txt" } }
        << true << "file"
        << "/tmp/first file.txt";
    QTest::newRow("picture with a caption")
        << owner << Formats { { "text/plain", "a caption" }, { "image/png", noisyPng(8, 8) } } << true
        << "image" << QString();
    QTest::newRow("a concealed copy")
        << owner << Formats { { "text/plain", "hunter2" }, { "org.nspasteboard.ConcealedType", "" } } << false
        << "text" << QString();
}

void ClipboardReadingTest::recordsAnotherProgramsCopy()
{
    QFETCH(QStringList, owner);
    QFETCH(Formats, formats);
    QFETCH(bool, recorded);
    QFETCH(QString, kind);
    QFETCH(QString, value);

    const bool xclip = owner.first() == "xclip";
    QStringList arguments = owner.mid(1);
    if (xclip) {
        arguments = { "-quiet",
                      "-selection",
                      "clipboard",
                      "-t",
                      QString::fromLatin1(formats.first().first),
                      "-i",
                      file("offered", formats.first().second) };
    } else {
        for (qsizetype index = 0; index < formats.size(); ++index) {
            arguments << QString::fromLatin1(formats.at(index).first)
                      << file("format" + QString::number(index), formats.at(index).second);
        }
    }
    QVERIFY(own(owner.first(), arguments, formats.last().first));
    QSignalSpy ended(m_watcher.get(), &ClipboardWatcher::readingEnded);

    m_watcher->tick(true, true);

    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10'000);
    // The owner serves others after the reading, also one given up past its limit midway.
    for (const auto &[format, content] : std::as_const(formats)) {
        QCOMPARE(paste(format), content);
    }
    const QList<ClipboardEntry> items = m_store->items();
    QCOMPARE(items.size(), recorded ? 1 : 0);
    if (!recorded) {
        return;
    }
    QCOMPARE(toString(items.first().kind), kind);
    QCOMPARE(items.first().value, value);
    if (kind == "image") {
        const QByteArray png = std::find_if(formats.cbegin(), formats.cend(), [](const auto &format) {
                                   return format.first == "image/png";
                               })->second;
        QCOMPARE(readFile(*m_store->imageURL(items.first())), png);
    }
}

void ClipboardReadingTest::ownerThatNeverAnswersHoldsUpNothing()
{
    QVERIFY(
        own(QStringLiteral(HALVORN_CLIPBOARD_OWNER), { "--hang", "text/plain", file("text", "never sent") }));
    QSignalSpy ended(m_watcher.get(), &ClipboardWatcher::readingEnded);
    int fired = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&fired] { ++fired; });
    timer.start(20);
    QElapsedTimer waited;
    waited.start();

    m_watcher->tick(true, true);

    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10'000);
    QVERIFY(m_store->items().isEmpty());
    // The main thread went on all along: the timer fired through the owner's time to answer.
    QVERIFY2(fired * 20 >= waited.elapsed() / 2, qPrintable(QString::number(fired)));
}

// Quitting while a copy comes in pieces: the reading ends, and the owner, which sends a piece only
// once the one before was taken, is not left waiting for it.
void ClipboardReadingTest::quittingDuringATransferLeavesTheOwnerFree()
{
    const QByteArray text(90'000, 'q');
    QVERIFY(own(QStringLiteral(HALVORN_INCREMENTAL_OWNER),
                { "--pause", "100", "UTF8_STRING", file("text", text) }, "UTF8_STRING"));

    m_watcher->tick(true, true);
    // The first piece is there to take, the second comes a moment later.
    QByteArray said;
    while (!said.contains("sending") && m_owner->waitForReadyRead(10'000)) {
        said += m_owner->readAllStandardOutput();
    }
    QVERIFY(said.contains("sending"));
    m_watcher.reset();

    QVERIFY(m_store->items().isEmpty());
    QCOMPARE(paste("UTF8_STRING"), text);
}

// A password manager's copy right after a plain one, made while the plain one is being read: the
// reading gets the plain copy's formats and the secret's bytes. It is dropped, and the copy made
// meanwhile is read afresh at the next tick, where its hint refuses it.
void ClipboardReadingTest::copyMadeWhileReadingIsDropped()
{
    QVERIFY(own(QStringLiteral(HALVORN_CLIPBOARD_OWNER),
                { "text/plain", file("plain", "a plain copy"), "--then", "x-kde-passwordManagerHint",
                  file("hint", "secret"), "text/plain", file("secret", "hunter2") }));
    QSignalSpy ended(m_watcher.get(), &ClipboardWatcher::readingEnded);
    const qint64 seen = m_pasteboard->changeCount();

    // Counted, not waited for: a short reading may end before a wait for its signal begins.
    m_watcher->tick(true, true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10'000);
    QVERIFY(m_store->items().isEmpty());

    QTRY_VERIFY(m_pasteboard->changeCount() != seen);
    m_watcher->tick(true, true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10'000);
    QVERIFY(m_store->items().isEmpty());
}

void ClipboardReadingTest::otherProgramsPasteWhatIsUsed()
{
    const QByteArray png = noisyPng(16, 16);
    m_store->record({ ClipboardEntry::Kind::image, QString(), png });
    m_store->record({ ClipboardEntry::Kind::file, "/tmp/a report.pdf", std::nullopt });
    m_store->record({ ClipboardEntry::Kind::text, "plain words", std::nullopt });
    ClipboardPanelModel model(*m_store, m_pasteboard.get());
    const QList<ClipboardEntry> entries = model.entries();

    model.use(entries.at(0));
    QCOMPARE(paste("UTF8_STRING"), "plain words");
    model.use(entries.at(1));
    QCOMPARE(paste("text/uri-list"), "file:///tmp/a%20report.pdf\r\n");
    QCOMPARE(paste("x-special/gnome-copied-files"), "copy\nfile:///tmp/a%20report.pdf");
    model.use(entries.at(2));
    QCOMPARE(paste("image/png"), png);
}

QTEST_MAIN(ClipboardReadingTest)
#include "ClipboardReadingTest.moc"
