/*
 * Looks for a microphone on the voice media thread, answering through a future, and makes
 * recordings and players on the calling thread, which the caller then owns.
 */
#include "platform/media/QtVoiceMedia.h"

#include "model/common/BlockingPool.h"
#include "platform/audio/PulseRecordingSource.h"
#include "platform/media/MediaThread.h"
#include "platform/media/PulseVoicePlayer.h"
#include "platform/media/PulseVoiceRecording.h"

#include <QPromise>

namespace {

// As long as libpulse itself waits for a server that takes the connection but does not answer.
constexpr int microphoneAnswerTimeout = 30'000;

} // namespace

QFuture<MicrophoneSearch> QtVoiceMedia::findMicrophone() const
{
    // Shared because a QPromise can only be moved; the queued call's copy keeps it alive after
    // this returns.
    auto promise = std::make_shared<QPromise<MicrophoneSearch>>();
    promise->start();
    QFuture<MicrophoneSearch> found = promise->future();
    QMetaObject::invokeMethod(
        MediaThread::context(),
        [promise] {
            const BlockingPool::Worker waiting;
            promise->addResult(pulseRecordingSource(microphoneAnswerTimeout));
            promise->finish();
        },
        Qt::QueuedConnection);
    return found;
}

// The file is created here, so a missing AAC encoder or an unwritable path throws DomainError
// before record() is ever called.
std::unique_ptr<VoiceRecording> QtVoiceMedia::recording(const QString &path)
{
    return std::make_unique<PulseVoiceRecording>(path);
}

std::unique_ptr<VoicePlayer> QtVoiceMedia::player()
{
    return std::make_unique<PulseVoicePlayer>();
}
