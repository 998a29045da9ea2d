#include "model/common/DomainError.h"
#include "platform/dbus/ScreenshotPortal.h"
#include "platform/media/VoiceRecorder.h"
#include "services/diagnostics/MainThreadMonitor.h"
#include "support/Files.h"
#include "support/PrivatePulseServer.h"
#include "support/ProcessSignal.h"
#include "support/TakenSharedPool.h"
#include "support/TestStore.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <chrono>
#include <csignal>

using namespace std::chrono_literals;

// The desktop portal's screenshot call as a stand-in service on its own bus connection: it
// answers each request with its Response signal, handing out the prepared picture.
class FakeScreenshotPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    // The connection is separate from the default one, so the client's calls really cross the bus.
    // The object is registered before the name is claimed, so whoever sees the name finds the
    // object there.
    explicit FakeScreenshotPortal(const QString &picture)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal"))
        , m_picture(picture)
    {
        m_bus.registerObject("/org/freedesktop/portal/desktop", this, QDBusConnection::ExportAllSlots);
        m_bus.registerService("org.freedesktop.portal.Desktop");
    }

    // The name goes first, so no new call arrives for an object about to vanish. The connection is
    // closed by its name, as the next portal in this process would otherwise be given the same one
    // again.
    ~FakeScreenshotPortal() override
    {
        m_bus.unregisterService("org.freedesktop.portal.Desktop");
        m_bus.unregisterObject("/org/freedesktop/portal/desktop");
        QDBusConnection::disconnectFromBus("fake-portal");
    }

    // 0 taken, 1 cancelled by the user.
    uint response = 0;
    // The options of every call in order; the count also numbers the files handed out.
    QList<QVariantMap> requests;
    // Paths of the copies given to the client, kept so that a test can see whether they were moved
    // away.
    QStringList handedOut;

Q_SIGNALS:
    // Emitted once the Response signal has been sent, for tests in which no file will ever appear
    // to wait for.
    void answered();

public Q_SLOTS:
    // Returns the request's object path at once and sends the outcome later as a signal on that
    // path, which is how the real portal works. The options are recorded first, so the first file
    // carries the number 1.
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options)
    {
        Q_UNUSED(parentWindow)
        requests.append(options);
        // The request path contains the caller's unique bus name without its colon and with
        // underscores for dots: ":1.42" with the token "t" gives ".../request/1_42/t". A client
        // can work this out beforehand and listen before the answer comes.
        QString sender = message().service().mid(1);
        sender.replace('.', '_');
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/"
            + options.value("handle_token").toString();
        // The answer comes after the reply, as the user takes their time.
        // Like the real portal, each screenshot is a file of its own.
        const QString shot = m_picture + "." + QString::number(requests.size()) + ".png";
        // When the prepared picture does not exist the copy fails, and the answer names a file
        // that is not there, which suits the cancelled case.
        QFile::copy(m_picture, shot);
        handedOut.append(shot);
        // Path and file are captured by value, as the call has returned by the time this runs. The
        // response code is read only then, and destroying the portal cancels the timer.
        QTimer::singleShot(10ms, this, [this, request, shot] {
            QDBusMessage signal
                = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            // The receiver expects an unsigned code followed by a map of variants, so the type of
            // the response field is part of the protocol.
            signal << response << QVariantMap { { "uri", QUrl::fromLocalFile(shot).toString() } };
            m_bus.send(signal);
            Q_EMIT answered();
        });
        return QDBusObjectPath(request);
    }

private:
    QDBusConnection m_bus;
    QString m_picture;
};

namespace {

// A failed check here returns only from this helper and not from the test that called it.
void writeImage(const QString &path, const QImage &image, const QDateTime &changed)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(image.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set after saving, since writing the picture gives it the present time.
    QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

// 800 × 200 in three bands: blue, then 320 green in the middle, then red.
QImage bands()
{
    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 200; ++y) {
        // Columns 0 to 239 keep the blue of the fill. Green ends at 559, so exactly 320 columns
        // lie between the outer bands.
        for (int x = 240; x < 800; ++x) {
            image.setPixelColor(x, y, x < 560 ? Qt::green : Qt::red);
        }
    }
    return image;
}

// What the boxes of an MPEG-4 file say about its audio track.
struct Mp4Audio
{
    QByteArray brand;
    // The numbers start at values no sound memo has, so a box that is not found fails the
    // comparison instead of passing by chance.
    int sampleRate = -1;
    int objectTypeIndication = -1;
    int audioObjectType = -1;
    int frequencyIndex = -1;
    int channelConfiguration = -1;
    quint32 timescale = 0;
    quint32 sampleCount = 0;
};

// Gives 0 when fewer than four bytes are left. As a box size, 0 makes readBoxes stop.
quint32 be32(const QByteArray &bytes, qsizetype at)
{
    return at + 4 <= bytes.size() ? qFromBigEndian<quint32>(bytes.constData() + at) : 0;
}

// An MPEG-4 descriptor: its tag, and the offsets of its payload and of what follows it.
struct Descriptor
{
    // Stays -1 when there is no byte to read, which matches none of the tags looked for.
    int tag = -1;
    qsizetype payload = 0;
    qsizetype end = 0;
};

// The length after the tag takes up to four bytes with seven bits each, and a set high bit means
// that another byte follows. The bytes 0x81 0x00 give (1 << 7) | 0 = 128, and 0x80 0x80 0x80 0x22
// give 34, the padded form of a short length.
Descriptor descriptorAt(const QByteArray &bytes, qsizetype at)
{
    Descriptor descriptor;
    if (at >= bytes.size()) {
        return descriptor;
    }
    descriptor.tag = quint8(bytes.at(at++));
    qsizetype size = 0;
    for (int i = 0; i < 4 && at < bytes.size(); ++i) {
        const quint8 byte = quint8(bytes.at(at++));
        size = (size << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) {
            break;
        }
    }
    descriptor.payload = at;
    descriptor.end = at + size;
    return descriptor;
}

// Follows the nested descriptors: 0x03 for the stream, inside it 0x04 for the decoder's
// configuration, inside that 0x05 for the AAC details. On an unexpected tag it returns and leaves
// the remaining fields unset. The first four bytes of the box are its version and flags.
void readEsds(const QByteArray &bytes, qsizetype at, Mp4Audio &audio)
{
    const Descriptor es = descriptorAt(bytes, at + 4);
    if (es.tag != 0x03) {
        return;
    }
    const quint8 flags = quint8(bytes.at(es.payload + 2));
    qsizetype next = es.payload + 3 + ((flags & 0x80) ? 2 : 0)
        + ((flags & 0x20) ? 1 + quint8(bytes.at(es.payload + 3)) : 0) + ((flags & 0x40) ? 2 : 0);
    const Descriptor config = descriptorAt(bytes, next);
    if (config.tag != 0x04) {
        return;
    }
    audio.objectTypeIndication = quint8(bytes.at(config.payload));
    // Thirteen fixed bytes come before the nested descriptor: object type 1, stream type 1, buffer
    // size 3, and two bit rates of 4 each.
    const Descriptor specific = descriptorAt(bytes, config.payload + 13);
    if (specific.tag != 0x05 || specific.end - specific.payload < 2) {
        return;
    }
    // Five bits of object type, four of frequency index and four of channels, from the top. For
    // 0x1208 that gives 2, 4 and 1, the very values the memo test expects.
    const quint16 bits = qFromBigEndian<quint16>(bytes.constData() + specific.payload);
    audio.audioObjectType = bits >> 11;
    audio.frequencyIndex = (bits >> 7) & 0xf;
    audio.channelConfiguration = (bits >> 3) & 0xf;
}

// Walks the boxes lying side by side between two offsets and calls itself for those that hold
// others. A box starts with a four-byte size, which counts its own eight-byte header, and a
// four-byte type. Results gather in the one structure passed down, and unknown types are stepped
// over.
void readBoxes(const QByteArray &bytes, qsizetype at, qsizetype end, Mp4Audio &audio)
{
    while (at + 8 <= end) {
        const qsizetype size = be32(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // A size below 8 would not carry the walk past the header, and one beyond the end would
        // leave the parent. The special sizes 0 and 1 of the format end the walk here as well.
        if (size < 8 || at + size > end) {
            return;
        }
        const qsizetype body = at + 8;
        if (type == "ftyp") {
            audio.brand = bytes.mid(body, 4);
        } else if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
            readBoxes(bytes, body, at + size, audio);
        } else if (type == "stsd") {
            // Version, flags and the number of entries take eight bytes before the first entry.
            readBoxes(bytes, body + 8, at + size, audio);
        } else if (type == "mp4a") {
            // The rate is a 16.16 fixed-point number, so 44100 is stored as 0xAC440000 and the
            // shift leaves the whole part. The fixed fields of the entry take 28 bytes, and the
            // boxes inside it follow.
            audio.sampleRate = int(be32(bytes, body + 24) >> 16);
            readBoxes(bytes, body + 28, at + size, audio);
        } else if (type == "esds") {
            readEsds(bytes, body, audio);
        } else if (type == "mdhd" && bytes.at(body) == 0) {
            audio.timescale = be32(bytes, body + 12);
        } else if (type == "stsz") {
            // The count follows version, flags and a common sample size. For AAC a sample in this
            // sense is one coded frame, so a count above zero means that sound was written.
            audio.sampleCount = be32(bytes, body + 8);
        }
        at += size;
    }
}

// An empty file gives the untouched defaults with a sampleCount of 0, so callers need no separate
// check.
Mp4Audio readMp4Audio(const QString &path)
{
    const QByteArray bytes = readFile(path);
    Mp4Audio audio;
    readBoxes(bytes, 0, bytes.size(), audio);
    return audio;
}

} // namespace

class AppStoreMediaTest : public QObject
{
    Q_OBJECT

    // A PulseAudio server of the test's own, with no microphone until one is plugged in.
    PrivatePulseServer m_pulse;
    // Set once when the server first starts; tests that need sound skip themselves without it.
    bool m_pulseRuns = false;
    // Whether the server now running has the tone loaded. It must be cleared whenever that server
    // is stopped, as a new one starts without it and plugInMicrophone() would do nothing.
    bool m_microphone = false;

    bool pactl(const QStringList &arguments) { return m_pulse.pactl(arguments); }

    // Loads a 440 Hz tone as a source, makes it the default and waits until the recorder's own
    // search finds it. The flag is set last, so a failed step leaves the next call to try again.
    void plugInMicrophone()
    {
        if (m_microphone) {
            return;
        }
        QVERIFY(pactl(
            { "load-module", "module-sine-source", "source_name=voice", "rate=44100", "frequency=440" }));
        QVERIFY(pactl({ "set-default-source", "voice" }));
        QTRY_VERIFY(VoiceRecorder::findMicrophone().result() == MicrophoneSearch::found);
        m_microphone = true;
    }

    // Memos lie beside the configuration file, so each TestStore has a folder of its own.
    QString memoFolder(const TestStore &t) const
    {
        return QFileInfo(t.configPath()).absolutePath() + "/Voice Memos";
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing session bus is a failure, since the screenshot tests need it, whereas missing
        // PulseAudio only skips the tests that record.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under with-session-bus.sh");
        if (!m_pulse.available()) {
            return;
        }
        QVERIFY(m_pulse.start());
        m_pulseRuns = true;
    }

    // -- Latest photo -----------------------------------------------------------------------

    void theNewestPictureIsCutToTheTile()
    {
        TestStore t;
        const QString pictures = t.folder.filePath("Pictures");
        // Fixed times set the order: the wanted picture is two days past the base, and the hidden
        // file and the text file are later still, so choosing by time alone would pick the wrong
        // one.
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QImage older(100, 100, QImage::Format_RGB32);
        older.fill(Qt::yellow);
        writeImage(pictures + "/a older.jpg", older, base);
        writeImage(pictures + "/Trips/z newest.png", bands(), base.addDays(2));
        // Not pictures of the library: a hidden folder and a file of another kind.
        writeImage(pictures + "/.thumbnails/hidden.png", older, base.addDays(3));
        QFile notes(pictures + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.setFileTime(base.addDays(4), QFileDevice::FileModificationTime);
        notes.close();
        t.environment.picturesFolder = pictures;
        AppStore &store = t.create();
        QSignalSpy delivered(&store, &AppStore::photoChanged);

        store.loadPhoto();
        QTRY_COMPARE(delivered.count(), 1);
        QVERIFY(store.photo());
        const QImage photo = *store.photo();
        // The picture already has the tile's height of 200, so only its width is cut: (800 - 320)
        // / 2 = 240 columns go on each side. The kept part is exactly the green band, and a shift
        // by a single column would bring blue or red into one of the two corners.
        QCOMPARE(photo.size(), QSize(320, 200));
        // The middle of the wide picture, cropped at both sides.
        QCOMPARE(photo.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(photo.pixelColor(319, 199), QColor(Qt::green));

        // A newest file that cannot be decoded leaves no photo.
        QFile broken(pictures + "/broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not really a PNG");
        broken.setFileTime(base.addDays(5), QFileDevice::FileModificationTime);
        broken.close();
        // The newest file still counts although it is broken: the store does not fall back to the
        // older picture, and it announces that the photo is gone.
        store.loadPhoto();
        QTRY_COMPARE(delivered.count(), 2);
        QVERIFY(!store.photo());
    }

    void noPictureLeavesThePhotoAlone_data()
    {
        QTest::addColumn<bool>("folderKept");
        QTest::newRow("empty folder") << true;
        QTest::newRow("no folder") << false;
    }

    void noPictureLeavesThePhotoAlone()
    {
        QFETCH(bool, folderKept);
        TestStore t;
        const QString pictures = t.folder.filePath("Pictures");
        writeImage(pictures + "/only.png", bands(), QDateTime::currentDateTimeUtc());
        t.environment.picturesFolder = pictures;
        AppStore &store = t.create();
        QSignalSpy delivered(&store, &AppStore::photoChanged);
        store.loadPhoto();
        QTRY_COMPARE(delivered.count(), 1);

        QVERIFY(folderKept ? QFile::remove(pictures + "/only.png") : QDir(pictures).removeRecursively());
        store.loadPhoto();
        // A signal that should not come cannot be polled for, so a fixed wait gives the second
        // walk time to end.
        QTest::qWait(300);
        QCOMPARE(delivered.count(), 1);
        QVERIFY(store.photo());
    }

    // The pictures folder may be on a hung mount: its walk takes no thread of the shared pool, and
    // ends while another task holds all of them.
    void thePhotoNeedsNoSharedThread()
    {
        TestStore t;
        const QString pictures = t.folder.filePath("Pictures");
        writeImage(pictures + "/only.png", bands(), QDateTime::currentDateTimeUtc());
        t.environment.picturesFolder = pictures;
        AppStore &store = t.create();
        QSignalSpy delivered(&store, &AppStore::photoChanged);
        // Taken after the store is made and before the load is asked for, and held to the end of
        // the test, so the walk cannot borrow a shared thread.
        const TakenSharedPool taken;
        store.loadPhoto();
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, 20000);
        QVERIFY(store.photo());
    }

    // -- Screenshots ------------------------------------------------------------------------

    void screenshotsArriveUnderTheirName_data()
    {
        QTest::addColumn<QString>("configuredFolder");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("configured folder") << "Shots"
                                           << "Shots";
        // An empty setting means the desktop folder from the environment.
        QTest::newRow("desktop") << ""
                                 << "Desktop";
    }

    void screenshotsArriveUnderTheirName()
    {
        QFETCH(QString, configuredFolder);
        QFETCH(QString, expectedFolder);
        TestStore t;
        const QString picture = t.folder.filePath("portal/Screenshot from the portal.png");
        QImage taken(64, 48, QImage::Format_RGB32);
        taken.fill(Qt::magenta);
        writeImage(picture, taken, QDateTime::currentDateTimeUtc());
        // The portal has to be on the bus before the store asks for a screenshot.
        FakeScreenshotPortal portal(picture);
        ScreenshotPortal screenshots;
        t.environment.screenshots = &screenshots;
        t.environment.desktopFolder = t.folder.filePath("Desktop");
        QVERIFY(QDir().mkpath(t.folder.filePath("Desktop")));
        QVERIFY(QDir().mkpath(t.folder.filePath("Shots")));
        AppStore &store = t.create();
        if (!configuredFolder.isEmpty()) {
            DockConfiguration configuration = store.config();
            configuration.screenshotFolder = t.folder.filePath(configuredFolder);
            store.setConfig(configuration);
        }

        store.screenshot();
        // The clock stands at 2027-01-15 08:00:00 UTC.
        const QString expected = t.folder.filePath(expectedFolder + "/Screenshot 2027-01-15T08-00-00Z.png");
        QTRY_VERIFY(QFile::exists(expected));
        // The prepared picture can serve as the reference because the portal hands out copies of
        // it, and only a copy is moved.
        QCOMPARE(readFile(expected), readFile(picture));
        QCOMPARE(portal.requests.size(), 1);
        // The user is to choose what is taken, so the portal must be asked for its dialog.
        QCOMPARE(portal.requests.first().value("interactive"), QVariant(true));
        QVERIFY(!store.error());
        // Moved, not copied: the portal's file is gone.
        QVERIFY(!QFile::exists(portal.handedOut.first()));

        // A second screenshot within the same second gets a name of its own.
        store.screenshot();
        // The clock has not moved, so the name is taken already and the new file gets " 2" before
        // its ending. The first must keep its content.
        const QString second = t.folder.filePath(expectedFolder + "/Screenshot 2027-01-15T08-00-00Z 2.png");
        QTRY_VERIFY(QFile::exists(second));
        QCOMPARE(readFile(second), readFile(picture));
        QCOMPARE(readFile(expected), readFile(picture));
        QVERIFY(!store.error());
    }

    void aCancelledScreenshotSaysNothing()
    {
        TestStore t;
        FakeScreenshotPortal portal(t.folder.filePath("never made.png"));
        portal.response = 1;
        ScreenshotPortal screenshots;
        t.environment.screenshots = &screenshots;
        t.environment.desktopFolder = t.folder.path();
        AppStore &store = t.create();
        QSignalSpy answered(&portal, &FakeScreenshotPortal::answered);

        store.screenshot();
        QTRY_COMPARE(answered.count(), 1);
        // The answer has been sent but may not have reached the store yet; the pause lets it
        // arrive before silence is taken as the result.
        QTest::qWait(50);
        QVERIFY(!store.error());
        QCOMPARE(QDir(t.folder.path()).entryList({ "Screenshot*" }), QStringList());
    }

    void screenshotFailuresAreReported_data()
    {
        QTest::addColumn<bool>("portalRunning");
        QTest::addColumn<QString>("message");
        QTest::newRow("no portal")
            << false
            << "A screenshot needs the desktop's screenshot portal, which is not running on this computer.";
        QTest::newRow("folder missing") << true
                                        << "The screenshot could not be saved as Screenshot "
                                           "2027-01-15T08-00-00Z.png: its folder does not exist.";
    }

    void screenshotFailuresAreReported()
    {
        QFETCH(bool, portalRunning);
        QFETCH(QString, message);
        TestStore t;
        const QString picture = t.folder.filePath("taken.png");
        writeImage(picture, bands(), QDateTime::currentDateTimeUtc());
        // Left empty in the first row, so that no one owns the portal's name on the bus.
        std::optional<FakeScreenshotPortal> portal;
        if (portalRunning) {
            portal.emplace(picture);
        }
        ScreenshotPortal screenshots;
        t.environment.screenshots = &screenshots;
        // In the first row the portal's absence is reported before the folder matters; in the
        // second the picture is taken and only the saving fails.
        t.environment.desktopFolder = t.folder.filePath("no such Desktop");
        AppStore &store = t.create();

        store.screenshot();
        QTRY_VERIFY(store.error());
        QCOMPARE(*store.error(), message);
    }

    // -- Voice memos ------------------------------------------------------------------------

    // Said as it is: no sound server answers, or the one that does has no input. Nothing asks
    // for access to the microphone on this desktop.
    void withoutAServerOrMicrophoneNothingIsRecorded_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sound server") << false
                                         << "No sound server is running, so there is nothing to record from. "
                                            "Start PulseAudio or PipeWire, then record again.";
        QTest::newRow("no microphone")
            << true << "No microphone is connected. Connect one, then record again.";
    }

    void withoutAServerOrMicrophoneNothingIsRecorded()
    {
        QFETCH(bool, server);
        QFETCH(QString, message);
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        // This test must run before any that plugs in the microphone, and Qt Test runs the slots
        // in the order they are declared. The row that plugs it in comes last for the same reason.
        QVERIFY(!m_microphone);
        const QByteArray running = qgetenv("PULSE_SERVER");
        QTemporaryDir nowhere;
        if (!server) {
            // The folder is new and empty, so nothing listens at this socket path.
            qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(nowhere.filePath("native")));
        }
        // Runs on every way out, including a failed check, since later tests would otherwise look
        // for the server at the wrong address.
        const auto restored = qScopeGuard([&] { qputenv("PULSE_SERVER", running); });
        TestStore t;
        AppStore &store = t.create();
        QSignalSpy recording(&store, &AppStore::recordingChanged);
        store.toggleRecording();
        QTRY_COMPARE(store.error(), std::optional<QString>(message));
        QVERIFY(!store.isRecording());
        QCOMPARE(recording.count(), 0);
        // A refused recording must not even create the memo folder.
        QVERIFY(!QFileInfo::exists(memoFolder(t)));
        if (!server) {
            return;
        }

        // Once a microphone is there, the next toggle records.
        plugInMicrophone();
        store.toggleRecording();
        QTRY_VERIFY(store.isRecording());
        store.toggleRecording();
        QVERIFY(!store.isRecording());
        // One signal for the start and one for the stop; the refused attempt added none.
        QCOMPARE(recording.count(), 2);
    }

    void aMemoIsMonoAacAt44100()
    {
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        plugInMicrophone();
        TestStore t;
        AppStore &store = t.create();
        store.toggleRecording();
        // Starting waits for the search for a microphone, so it is polled for; stopping takes
        // effect within the call and is checked directly.
        QTRY_VERIFY(store.isRecording());
        QTest::qWait(1000);
        store.toggleRecording();
        QVERIFY(!store.isRecording());

        // 1800000000 is the test clock's time in seconds, the same moment that the screenshot
        // names spell out.
        const QString path = memoFolder(t) + "/Memo-1800000000.m4a";
        const Mp4Audio audio = readMp4Audio(path);
        QCOMPARE(audio.brand, QByteArray("M4A "));
        QCOMPARE(audio.sampleRate, 44100);
        QCOMPARE(audio.timescale, 44100u);
        // MPEG-4 audio, AAC low complexity, 44.1 kHz (index 4), one channel. The decoder's
        // configuration carries the channels; the sample entry's count is a fixed 2 in MP4 files.
        QCOMPARE(audio.objectTypeIndication, 0x40);
        QCOMPARE(audio.audioObjectType, 2);
        QCOMPARE(audio.frequencyIndex, 4);
        QCOMPARE(audio.channelConfiguration, 1);
        QVERIFY(audio.sampleCount > 0);
        // Nobody else may list the memos, as nobody else may read them.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        // The owner's bits are left out of the mask: a folder with 0700 passes and one with 0750
        // does not.
        QCOMPARE(QFileInfo(memoFolder(t)).permissions() & others, QFileDevice::Permissions());
    }

    void twoMemosInOneSecondGetTheirOwnFiles()
    {
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        plugInMicrophone();
        TestStore t;
        AppStore &store = t.create();
        // The test clock stands still through both rounds, so both memos ask for the same name,
        // however long they really take.
        for (int memo = 0; memo < 2; ++memo) {
            store.toggleRecording();
            QTRY_VERIFY(store.isRecording());
            QTest::qWait(200);
            store.toggleRecording();
        }
        // The hyphen sorts before the dot, which puts the second memo first in the list.
        QCOMPARE(QDir(memoFolder(t)).entryList(QDir::Files, QDir::Name),
                 QStringList({ "Memo-1800000000-2.m4a", "Memo-1800000000.m4a" }));
        for (const QString name : { "Memo-1800000000.m4a", "Memo-1800000000-2.m4a" }) {
            QVERIFY2(readMp4Audio(memoFolder(t) + "/" + name).sampleCount > 0, qPrintable(name));
        }
    }

    // A memo file that cannot be made says why in the program's own words.
    void aMemoThatCannotBeMadeSaysWhy()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString message;
        try {
            // The constructor itself opens the file and throws. The test has no skip, so the
            // refusal must come whether or not a sound server runs.
            VoiceRecorder recorder(folder.filePath("gone/Memo-1800000000.m4a"));
        } catch (const DomainError &refusal) {
            message = refusal.message();
        }
        QCOMPARE(message, QStringLiteral("The voice memo could not be created: its folder does not exist."));
    }

    void shutdownFinishesTheMemoAndSaves()
    {
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        plugInMicrophone();
        TestStore t;
        AppStore &store = t.create();
        store.toggleRecording();
        QTRY_VERIFY(store.isRecording());
        QTest::qWait(300);
        store.addTodo("listen to the memo");

        store.shutdown();
        // Shutdown completes the file but does not reset the recording state, so this state alone
        // does not mean that the file is still open.
        QVERIFY(store.isRecording());
        const QByteArray memo = readFile(memoFolder(t) + "/Memo-1800000000.m4a");
        QVERIFY(readMp4Audio(memoFolder(t) + "/Memo-1800000000.m4a").sampleCount > 0);
        // The clock was not moved, so the entry is in the file because shutdown saved it and not
        // because a delayed save came due.
        QCOMPARE(DockConfiguration::fromJson(readFile(t.configPath())).todos.size(), 1);

        // A second shutdown (a signal after the quit) finds the memo finished and saves again.
        store.addTodo("send it on");
        store.shutdown();
        // Byte for byte the same, as finishing the memo a second time could damage it.
        QCOMPARE(readFile(memoFolder(t) + "/Memo-1800000000.m4a"), memo);
        QCOMPARE(DockConfiguration::fromJson(readFile(t.configPath())).todos.size(), 2);
    }

    // The sound server restarts (as the desktop restarts it) while a memo records: the memo
    // waits, says so, and goes on in the same file once the server runs again; the next memo
    // records too.
    void aMemoGoesOnThroughAServerRestart()
    {
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        plugInMicrophone();
        TestStore t;
        AppStore &store = t.create();
        store.toggleRecording();
        QTRY_VERIFY(store.isRecording());
        QTest::qWait(500);
        m_pulse.stop();
        // The tone went with the server, so the flag is cleared to make plugInMicrophone() load it
        // again into the new one.
        m_microphone = false;
        QTRY_VERIFY_WITH_TIMEOUT(store.captures().isWaitingForServer(), 20000);
        // Waiting for the server counts as recording; the memo is not given up.
        QVERIFY(store.isRecording());
        QVERIFY(m_pulse.start());
        plugInMicrophone();
        QTRY_VERIFY_WITH_TIMEOUT(!store.captures().isWaitingForServer(), 30000);
        QVERIFY(store.isRecording());
        QTest::qWait(1500);
        store.toggleRecording();
        QVERIFY(!store.isRecording());
        QVERIFY(!store.error());
        // Half a second before and a second and a half after, in AAC frames of 1,024 samples:
        // well over what the half second before holds.
        const QStringList memos = QDir(memoFolder(t)).entryList(QDir::Files);
        QCOMPARE(memos.size(), 1);
        const quint32 frames = readMp4Audio(memoFolder(t) + "/" + memos.first()).sampleCount;
        // The bound is 44100 / 1024 = 43 frames, about one second. The half second before the
        // restart gives about 21 and both parts together about 86, so passing needs sound from
        // after the restart.
        QVERIFY2(frames > 44100 / 1024, qPrintable(QString::number(frames)));

        store.toggleRecording();
        QTRY_VERIFY_WITH_TIMEOUT(store.isRecording(), 30000);
        QTest::qWait(300);
        store.toggleRecording();
        QCOMPARE(QDir(memoFolder(t)).entryList(QDir::Files).size(), 2);
    }

    // The sound server stopped (SIGSTOP) while a memo starts: the main thread, probed every
    // 10 ms, answers as ever while the microphone is looked for; pressed again meanwhile, the
    // microphone is asked for again rather than the memo given up, and once the server answers
    // the memo records without a further press.
    void aHungSoundServerNeverHoldsTheMainThread()
    {
        if (!m_pulseRuns) {
            QSKIP("PulseAudio is not installed");
        }
        plugInMicrophone();
        TestStore t;
        AppStore &store = t.create();
        const auto server = pid_t(m_pulse.processId());
        QVERIFY(signalProcess(server, SIGSTOP));
        // If a check fails and the test returns early, the stopped server must still be woken, or
        // the following tests would hang on it.
        auto resume = qScopeGuard([server] { signalProcess(server, SIGCONT); });
        MainThreadMonitor monitor(0.01);
        monitor.start();
        store.toggleRecording();
        QTest::qWait(1500);
        QVERIFY(!store.isRecording());
        // Pressed before any recording runs, this must not be taken as a stop, or no memo would
        // start once the server wakes.
        store.toggleRecording();
        QTest::qWait(100);
        monitor.stop();
        const double stall = monitor.report().value("maxStallMs");
        // The bound is shorter than the 1,500 ms the server stays silent after the first press, so
        // a main thread that waited for it would show.
        QVERIFY2(stall < 1000, qPrintable(QString::number(stall)));
        QVERIFY(!store.isRecording());
        QVERIFY(!store.error());

        // The guard is released so that the wake-up happens here, where its success can be
        // checked.
        resume.dismiss();
        QVERIFY(signalProcess(server, SIGCONT));
        QTRY_VERIFY_WITH_TIMEOUT(store.isRecording(), 60000);
        QTest::qWait(500);
        store.toggleRecording();
        QVERIFY(!store.isRecording());
        QVERIFY(!store.error());
        // Each answer made a recorder of its own, the later one taking the earlier one's place:
        // one whose input never started went with its file, one that started kept what it heard.
        const QStringList memos = QDir(memoFolder(t)).entryList(QDir::Files, QDir::Name);
        QVERIFY2(!memos.isEmpty() && memos.size() <= 2, qPrintable(memos.join(QStringLiteral(", "))));
        // With two files the one ending in "-2" belongs to the later recorder, which was recording
        // when the memo was stopped, so that one must hold sound.
        const QString last = memos.size() == 2 ? QStringLiteral("Memo-1800000000-2.m4a") : memos.first();
        QVERIFY(readMp4Audio(memoFolder(t) + "/" + last).sampleCount > 0);
    }
};

// No window is needed, but an event loop is: timers, bus signals and the store's answers all
// arrive through it while the tests poll.
QTEST_GUILESS_MAIN(AppStoreMediaTest)
#include "AppStoreMediaTest.moc"
