/*
 * Takes screenshots, records voice memos and loads the newest picture for display. Screenshots and
 * photos run as coroutines that outlive the call that starts them, so they take their paths by
 * value and check a guarded pointer before touching the store again. Recording is a toggle
 * instead: m_recorder holds the current or last recorder, and m_recording is what listeners are
 * told.
 */
#include "model/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/dbus/ScreenshotPortal.h"
#include "platform/files/PhotoLibrary.h"
#include "platform/media/VoiceRecorder.h"
#include "store/AppStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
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
    QString failure;
    // For second 1000 the names tried are Memo-1000.m4a, Memo-1000-2.m4a and so on up to
    // Memo-1000-100.m4a. The file made here stays on disk, empty, and so holds the name for the
    // recorder.
    for (int n = 1; n <= memoNameAttempts; ++n) {
        const QString path = n == 1 ? base + QStringLiteral(".m4a") : base + QStringLiteral("-%1.m4a").arg(n);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return path;
        }
        // Opening failed although no such file exists, so the name was not the problem and another
        // number would not help. The loop ends with the real reason; if it runs out of names
        // instead, the reason stays empty and the message below says so.
        if (!QFileInfo::exists(path)) {
            failure = file.errorString();
            break;
        }
    }
    throw IoError(failure.isEmpty() ? QStringLiteral("Every memo name of this second is taken") : failure);
}

} // namespace

void AppStore::setRecording(bool recording)
{
    if (m_recording != recording) {
        m_recording = recording;
        Q_EMIT recordingChanged();
    }
}

void AppStore::screenshot()
{
    ScreenshotPortal *const portal = m_environment.screenshots;
    if (!portal) {
        setError(QStringLiteral("Screenshots are not available on this desktop."));
        return;
    }
    // The configured folder comes first, then the one given by the environment, then the system's
    // desktop folder.
    QString folder = m_config.screenshotFolder;
    if (folder.isEmpty()) {
        folder = m_environment.desktopFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
            : m_environment.desktopFolder;
    }
    // Colons are replaced to keep them out of the file name: a time of 09:30:05 in UTC ends as
    // T09-30-05Z.
    const QString instant
        = m_clock.now().toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
    takeScreenshot(QDir(folder).filePath(QStringLiteral("Screenshot ") + instant + QStringLiteral(".png")));
}

QCoro::Task<> AppStore::takeScreenshot(QString path)
{
    const QPointer<AppStore> self(this);
    try {
        co_await m_environment.screenshots->capture(path);
    } catch (const std::exception &failure) {
        if (self) {
            self->setError(QString::fromUtf8(failure.what()));
        }
    }
}

void AppStore::toggleRecording()
{
    if (m_recording) {
        stopRecording();
        setRecording(false);
        return;
    }
    if (!VoiceRecorder::hasMicrophone()) {
        setError(QStringLiteral("Microphone access is required to record."));
        return;
    }
    const QString folder
        = QFileInfo(m_environment.storageFile).absolutePath() + QStringLiteral("/Voice Memos");
    try {
        AtomicFile::makeFolders(folder);
    } catch (const IoError &failure) {
        setError(QStringLiteral("The Voice Memos folder could not be created: ") + failure.message()
                 + QLatin1Char('.'));
        return;
    }
    // The previous recorder is finished before it goes.
    stopRecording();
    m_recorder.reset();
    QString path;
    try {
        path = reserveMemoFile(folder, m_clock.now().toSecsSinceEpoch());
        m_recorder = std::make_shared<VoiceRecorder>(path);
    } catch (const IoError &failure) {
        setError(QStringLiteral("The voice memo could not be created: ") + failure.message()
                 + QLatin1Char('.'));
        return;
    } catch (const std::exception &failure) {
        // The name was already reserved as an empty file, which would be left behind when the
        // recorder cannot be built.
        QFile::remove(path);
        setError(QString::fromUtf8(failure.what()));
        return;
    }
    // The state follows the recorder's own answer: if recording does not start, the flag stays off
    // and the next toggle tries afresh.
    setRecording(m_recorder->record());
}

void AppStore::stopRecording()
{
    if (m_recorder) {
        m_recorder->stop();
    }
}

void AppStore::loadPhoto()
{
    QString folder = m_environment.picturesFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    fetchPhoto(folder);
}

QCoro::Task<> AppStore::fetchPhoto(QString folder)
{
    const QPointer<AppStore> self(this);
    // Nothing when there is no picture to show; a null image when the newest cannot be decoded.
    QFuture<std::optional<QImage>> work = QtConcurrent::run([folder]() -> std::optional<QImage> {
        const std::optional<QString> newest = PhotoLibrary::newestPicture(folder);
        if (!newest) {
            return std::nullopt;
        }
        return PhotoLibrary::coverImage(*newest, photoSize);
    });
    const std::optional<QImage> found = co_await work;
    // With no picture in the folder, the photo shown before stays and no signal is sent.
    if (!self || !found) {
        co_return;
    }
    // An undecodable picture clears the photo, so m_photo never holds a null image.
    self->m_photo = found->isNull() ? std::nullopt : found;
    Q_EMIT self->photoChanged();
}
