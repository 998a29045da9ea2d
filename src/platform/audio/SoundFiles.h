#pragma once

#include <QString>
#include <QtGlobal>
#include <QtPlugin>
#include <memory>

// A sound file decoded as it is read: interleaved stereo 32-bit float at the file's own rate.
class SoundFile
{
public:
    virtual ~SoundFile() = default;

    virtual int rate() const = 0;
    // Writes the next `frames` frames; fewer only at the end of the file (none past it).
    virtual qsizetype read(float *stereo, qsizetype frames) = 0;
    // Writes the next `frames` frames, going on from the end of the file at its start, so the
    // file plays round and round. Silence once a whole pass gave nothing.
    virtual void loop(float *stereo, qsizetype frames) = 0;
};

// What the sound file module offers: files decoded by FFmpeg's libraries, which only that module
// links. They are many and take a while to map, so the module is loaded where the first file is
// opened, on a sound's own thread, and an input level or a generated sound never maps them.
class SoundFiles
{
public:
    virtual ~SoundFiles() = default;

    // Null, with the reason logged, when the file is no sound that decodes. The file is opened
    // without waiting and read only when it is a regular file.
    virtual std::unique_ptr<SoundFile> open(const QString &path) = 0;

    // The loaded module, or null (logged) when it cannot be loaded. Any thread.
    static SoundFiles *load();
};

#define SoundFiles_iid "com.brackenfold.Halvorn.SoundFiles/1"
Q_DECLARE_INTERFACE(SoundFiles, SoundFiles_iid)
