#pragma once

#include <QIODevice>
#include <functional>
#include <vector>

struct hv_gain_state;

// A sound made as it plays, read as interleaved stereo 32-bit float at a gain: `fill` writes the
// next frames (the ambient presets' generator, a loop held in memory). Read on the sound's own
// thread; the gain may be set from any.
class StereoSource : public QIODevice
{
public:
    // The most frames one read renders; the buffers are made once, before playing starts.
    static constexpr qsizetype chunkFrames = 4096;

    using Fill = std::function<void(float *stereo, qsizetype frames)>;

    // `gain` must outlive the source.
    StereoSource(Fill fill, hv_gain_state *gain, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Fill m_fill;
    hv_gain_state *m_gain;
    std::vector<float> m_frames = std::vector<float>(size_t(chunkFrames * 2));
};
