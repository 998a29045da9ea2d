/*
 * Passes each request on to SoundFileDecoder, whose result the caller owns.
 */
#include "platform/audio/FfmpegSoundFiles.h"

#include "platform/audio/SoundFileDecoder.h"

std::unique_ptr<SoundFile> FfmpegSoundFiles::open(const QString &path)
{
    return SoundFileDecoder::open(path);
}
