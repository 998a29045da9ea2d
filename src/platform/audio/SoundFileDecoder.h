#pragma once

#include "platform/audio/SoundFiles.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// A sound file decoded as it is read, through FFmpeg's libraries: interleaved stereo 32-bit
// float at the file's own rate, a mono file on both sides and of more channels the first two.
// Only what is read is decoded, so an hour-long file costs what a short one does. The file is
// opened without waiting and read only when it is a regular file. One thread at a time.
class SoundFileDecoder : public SoundFile
{
public:
    // Null, with the reason logged, when the file is no sound that decodes.
    static std::unique_ptr<SoundFileDecoder> open(const QString &path);
    ~SoundFileDecoder() override;
    SoundFileDecoder(const SoundFileDecoder &) = delete;
    SoundFileDecoder &operator=(const SoundFileDecoder &) = delete;

    int rate() const override;
    qsizetype read(float *stereo, qsizetype frames) override;
    void loop(float *stereo, qsizetype frames) override;

private:
    struct Parts;

    explicit SoundFileDecoder(std::unique_ptr<Parts> parts);
    // Decodes the next frame of sound into the pending frames; false at the end of the file.
    bool decode();
    bool rewind();

    std::unique_ptr<Parts> d;
};
