#include "platform/media/QtVoiceMedia.h"

#include "model/common/BlockingPool.h"
#include "platform/media/QtVoicePlayer.h"
#include "platform/media/QtVoiceRecording.h"
#include "platform/media/MediaThread.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QPromise>

QFuture<bool> QtVoiceMedia::findMicrophone() const
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> found = promise->future();
    QMetaObject::invokeMethod(
        MediaThread::context(),
        [promise] {
            const BlockingPool::Worker waiting;
            promise->addResult(!QMediaDevices::audioInputs().isEmpty());
            promise->finish();
        },
        Qt::QueuedConnection);
    return found;
}

std::unique_ptr<VoiceRecording> QtVoiceMedia::recording(const QString &path)
{
    return std::make_unique<QtVoiceRecording>(path);
}

std::unique_ptr<VoicePlayer> QtVoiceMedia::player()
{
    return std::make_unique<QtVoicePlayer>();
}
