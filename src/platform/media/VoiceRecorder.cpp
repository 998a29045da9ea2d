#include "platform/media/VoiceRecorder.h"

#include "model/common/BlockingPool.h"
#include "model/common/DomainError.h"
#include "platform/media/VoiceMedia.h"

#include <QtConcurrent/QtConcurrentRun>

const QString VoiceRecorder::awaySentence
    = QStringLiteral("The sound server went away; recording goes on by itself once it runs again.");

QFuture<MicrophoneSearch> VoiceRecorder::findMicrophone()
{
    // Loading the module maps the encoder's many libraries, which takes a while the first time:
    // that happens here too, away from the caller's thread, before the look itself.
    static QThreadPool &looks = BlockingPool::make(1);
    return QtConcurrent::run(&looks, [] {
        const VoiceMedia *media = VoiceMedia::load();
        return media ? media->findMicrophone().result() : MicrophoneSearch::notInstalled;
    });
}

VoiceRecorder::VoiceRecorder(const QString &path)
    : m_path(path)
{
    VoiceMedia *media = VoiceMedia::load();
    if (!media) {
        throw DomainError(QStringLiteral("The voice memo could not be prepared: voice recording is not "
                                         "installed on this computer."));
    }
    m_recording = media->recording(path);
}

VoiceRecorder::~VoiceRecorder() = default;

bool VoiceRecorder::isRecording() const
{
    return m_recording->isRecording();
}

void VoiceRecorder::record(std::function<void(bool started)> reported, std::function<void(bool away)> away)
{
    m_recording->record(std::move(reported), std::move(away));
}

void VoiceRecorder::stop()
{
    m_recording->stop();
}
