#include "store/Captures.h"

#include "model/common/AtomicFile.h"
#include "model/common/BlockingPool.h"
#include "model/common/DesktopFolders.h"
#include "model/common/FileDescriptor.h"
#include "model/common/FileFailure.h"
#include "platform/Clock.h"
#include "platform/dbus/ScreenshotPortal.h"
#include "platform/files/PhotoLibrary.h"
#include "platform/media/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <fcntl.h>
#include <qcoro/qcorofuture.h>

namespace {

const QSize photoSize(320, 200);

// How many "Memo-<seconds>-<n>.m4a" names are tried before giving up.
constexpr int memoNameAttempts = 100;

// Creates the memo's file under a name nobody has taken: "Memo-<seconds>.m4a", else with
// "-2", "-3", ... added. Creating it exclusively keeps two recordings from ever sharing a file.
QString reserveMemoFile(const QString &folder, qint64 seconds)
{
    const QString base = folder + QStringLiteral("/Memo-%1").arg(seconds);
    for (int n = 1; n <= memoNameAttempts; ++n) {
        const QString path = n == 1 ? base + QStringLiteral(".m4a") : base + QStringLiteral("-%1.m4a").arg(n);
        const FileDescriptor file(
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (file.get() >= 0) {
            return path;
        }
        if (errno != EEXIST) {
            throw PosixError(errno);
        }
    }
    throw IoError(QStringLiteral("every memo name of this second is taken."));
}

} // namespace

Captures::Captures(Clock &clock, ScreenshotPortal *screenshots, Folders folders, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_screenshots(screenshots)
    , m_folders(std::move(folders))
{
}

Captures::~Captures() = default;

void Captures::setRecording(bool recording)
{
    if (m_recording != recording) {
        m_recording = recording;
        Q_EMIT recordingChanged();
    }
}

void Captures::screenshot(const QString &folder)
{
    if (!m_screenshots) {
        Q_EMIT failed(QStringLiteral("Screenshots are not available on this desktop."));
        return;
    }
    QString target = folder;
    if (target.isEmpty()) {
        target = m_folders.desktop.isEmpty() ? DesktopFolders::location(QStandardPaths::DesktopLocation)
                                             : m_folders.desktop;
    }
    const QString instant
        = m_clock.now().toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
    takeScreenshot(QDir(target).filePath(QStringLiteral("Screenshot ") + instant + QStringLiteral(".png")));
}

QCoro::Task<> Captures::takeScreenshot(QString path)
{
    const QPointer<Captures> self(this);
    try {
        co_await m_screenshots->capture(path);
    } catch (const std::exception &failure) {
        if (self) {
            Q_EMIT self->failed(QString::fromUtf8(failure.what()));
        }
    }
}

void Captures::toggleRecording()
{
    if (m_recording) {
        finishRecorder();
        setRecording(false);
        return;
    }
    // Every press asks for the microphone, also while an earlier answer is awaited: each answer
    // makes a recorder of its own, the later one taking the earlier one's place.
    startRecording(m_shutDowns);
}

QCoro::Task<> Captures::startRecording(quint64 shutDowns)
{
    const QPointer<Captures> self(this);
    const MicrophoneSearch microphone = co_await VoiceRecorder::findMicrophone();
    if (self && shutDowns == self->m_shutDowns) {
        self->beginRecording(microphone);
    }
}

void Captures::beginRecording(MicrophoneSearch microphone)
{
    const auto fail = [this](const QString &message) { Q_EMIT failed(message); };
    // Nothing asks for access to the microphone here: what is missing is the input or the server.
    switch (microphone) {
    case MicrophoneSearch::found:
        break;
    case MicrophoneSearch::noMicrophone:
        fail(QStringLiteral("No microphone is connected. Connect one, then record again."));
        return;
    case MicrophoneSearch::noSoundServer:
        fail(
            QStringLiteral("No sound server is running, so there is nothing to record from. Start PulseAudio "
                           "or PipeWire, then record again."));
        return;
    case MicrophoneSearch::notInstalled:
        fail(QStringLiteral(
            "Voice memos can't be recorded: voice recording is not installed on this computer."));
        return;
    }
    try {
        AtomicFile::makeFolders(m_folders.voiceMemos);
    } catch (const IoError &failure) {
        fail(QStringLiteral("The Voice Memos folder could not be created: ") + FileFailure::reason(failure)
             + u'.');
        return;
    }
    // The previous recorder is finished before it goes, and its word is no longer heard.
    finishRecorder();
    m_recorder.reset();
    const quint64 start = m_start;
    QString path;
    try {
        path = reserveMemoFile(m_folders.voiceMemos, m_clock.now().toSecsSinceEpoch());
        m_recorder = std::make_unique<VoiceRecorder>(path);
    } catch (const IoError &failure) {
        fail(QStringLiteral("The voice memo could not be created: ")
             + (dynamic_cast<const PosixError *>(&failure) ? FileFailure::reason(failure) + u'.'
                                                           : failure.message()));
        return;
    } catch (const std::exception &failure) {
        QFile::remove(path);
        fail(QString::fromUtf8(failure.what()));
        return;
    }
    // Said on this thread once the input started, or did not, and when the sound server went
    // and came back; never after stopRecording().
    m_recorder->record(
        [this, start](bool started) {
            if (start == m_start) {
                setRecording(started);
            }
        },
        [this, start](bool away) {
            if (start == m_start && m_away != away) {
                m_away = away;
                Q_EMIT recordingChanged();
            }
        });
}

void Captures::stopRecording()
{
    ++m_shutDowns;
    finishRecorder();
}

void Captures::finishRecorder()
{
    ++m_start;
    m_away = false;
    if (m_recorder) {
        m_recorder->stop();
    }
}

void Captures::loadPhoto()
{
    QString folder = m_folders.pictures;
    if (folder.isEmpty()) {
        folder = DesktopFolders::location(QStandardPaths::PicturesLocation);
    }
    fetchPhoto(folder);
}

QCoro::Task<> Captures::fetchPhoto(QString folder)
{
    const QPointer<Captures> self(this);
    // Nothing when there is no picture to show; a null image when the newest cannot be decoded.
    // The pictures folder may be on a slow or hung mount.
    static QThreadPool &walks = BlockingPool::make(1);
    QFuture<std::optional<QImage>> work = QtConcurrent::run(&walks, [folder]() -> std::optional<QImage> {
        const std::optional<QString> newest = PhotoLibrary::newestPicture(folder);
        if (!newest) {
            return std::nullopt;
        }
        return PhotoLibrary::coverImage(*newest, photoSize);
    });
    const std::optional<QImage> found = co_await work;
    if (!self || !found) {
        co_return;
    }
    self->m_photo = found->isNull() ? std::nullopt : found;
    Q_EMIT self->photoChanged();
}
