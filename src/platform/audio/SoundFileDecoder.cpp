/*
 * Turns a sound file into interleaved stereo floats, one decoded frame at a time. open() builds
 * the chain of descriptor, I/O context, demuxer, decoder and converter, and hands out an object
 * only once a first frame has decoded. read() empties the pending planes and calls decode() when
 * they run dry; decode() takes frames from the codec and feeds it packets until one comes out or
 * the end is reached. loop() repeats read() with rewind() between passes. They share the state in
 * Parts without a lock, so calls must not overlap.
 */
#include "platform/audio/SoundFileDecoder.h"

#include "model/common/FileDescriptor.h"

#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

Q_LOGGING_CATEGORY(lcSoundFiles, "halvorn.sounds.files")

namespace {

// How much of the file the demuxer reads at a time.
constexpr int ioBufferBytes = 64 * 1024;

int readFile(void *descriptor, uint8_t *buffer, int size)
{
    // A signal can interrupt the read before any byte arrives; that is no error, so only EINTR
    // goes round again.
    while (true) {
        const ssize_t read = ::read(*static_cast<int *>(descriptor), buffer, size_t(size));
        if (read > 0) {
            return int(read);
        }
        // FFmpeg expects the end of the file as AVERROR_EOF; a plain 0 is not a valid answer from
        // a read callback.
        if (read == 0) {
            return AVERROR_EOF;
        }
        if (errno != EINTR) {
            return AVERROR(errno);
        }
    }
}

int64_t seekFile(void *descriptor, int64_t offset, int whence)
{
    const int file = *static_cast<int *>(descriptor);
    // With AVSEEK_SIZE the demuxer asks for the file's length, and the read position must stay
    // where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(file, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag, which lseek would not understand, so it is masked out of
    // whence.
    const off_t at = ::lseek(file, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Owns everything one open file needs. open() fills it step by step, and the destructor copes with
// any step not reached, since the FFmpeg free functions used accept null pointers.
struct SoundFileDecoder::Parts
{
    // The I/O context keeps the address of this field, so a Parts must stay where it was
    // allocated; moving the unique_ptr that holds it is fine.
    int descriptor = -1;
    AVIOContext *io = nullptr;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *converter = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;
    int channels = 0;
    // Decoded frames not yet read: planar, the first two channels (one for a mono file).
    std::vector<float> pending[2];
    // Index of the first unread frame, the same for both sides: with 1152 frames pending and 1000
    // read it is 1000, and 152 are left.
    size_t pendingAt = 0;
    // The demuxer is at the end: the decoder gives out what it still holds.
    bool draining = false;
    // Frames of this pass through the file; a loop whose pass gave none plays silence.
    qint64 passFrames = 0;
    // Once set it is not cleared again, and loop() writes only zeros from then on.
    bool silent = false;

    ~Parts()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&converter);
        avcodec_free_context(&codec);
        // With custom I/O this leaves the I/O context alone, so that is freed separately, and only
        // afterwards, because the demuxer may use it until closed.
        avformat_close_input(&format);
        if (io) {
            // Freed through the context rather than through the pointer first allocated, because
            // FFmpeg may have replaced the buffer meanwhile.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }

    size_t pendingFrames() const { return pending[0].size() - pendingAt; }
};

std::unique_ptr<SoundFileDecoder> SoundFileDecoder::open(const QString &path)
{
    const auto refuse = [&path](const QString &why) {
        qCInfo(lcSoundFiles) << "A sound file could not be decoded:" << path << why;
        return nullptr;
    };
    // Opened without waiting, so a FIFO put in the file's place cannot hold the thread.
    FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) {
        return refuse(QString::fromLocal8Bit(::strerror(errno)));
    }
    // The check is on the opened descriptor, not the path, so it holds for the very file that is
    // read even if the path is replaced.
    if (!S_ISREG(status.st_mode)) {
        return refuse(QStringLiteral("not a regular file"));
    }
    // Not waiting was wanted only for the opening; the reads that follow are to block as usual.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return refuse(QString::fromLocal8Bit(::strerror(errno)));
    }

    auto parts = std::make_unique<Parts>();
    // From here Parts owns the descriptor, so each early return below closes it along with
    // whatever else was built.
    parts->descriptor = file.release();
    // FFmpeg may free or reallocate this buffer itself, so it has to come from av_malloc.
    auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferBytes));
    parts->io = buffer ? avio_alloc_context(buffer, ioBufferBytes, 0, &parts->descriptor, &readFile, nullptr, &seekFile)
                       : nullptr;
    if (!parts->io) {
        // A context that could not be made has not taken the buffer over, so it is released here;
        // av_free accepts null.
        av_free(buffer);
        return refuse(QStringLiteral("out of memory"));
    }
    parts->format = avformat_alloc_context();
    if (!parts->format) {
        return refuse(QStringLiteral("out of memory"));
    }
    // Set before avformat_open_input, which then reads through these callbacks and needs no file
    // name.
    parts->format->pb = parts->io;
    parts->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the context is freed and the pointer cleared.
    if (const int opened = avformat_open_input(&parts->format, nullptr, nullptr, nullptr); opened < 0) {
        return refuse(avError(opened));
    }
    if (const int found = avformat_find_stream_info(parts->format, nullptr); found < 0) {
        return refuse(avError(found));
    }
    const AVCodec *decoder = nullptr;
    parts->stream = av_find_best_stream(parts->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (parts->stream < 0 || !decoder) {
        return refuse(QStringLiteral("no sound in it"));
    }
    parts->codec = avcodec_alloc_context3(decoder);
    if (!parts->codec
        || avcodec_parameters_to_context(parts->codec, parts->format->streams[parts->stream]->codecpar) < 0
        || avcodec_open2(parts->codec, decoder, nullptr) < 0) {
        return refuse(QStringLiteral("its sound cannot be decoded"));
    }
    // Kept to compare with each later frame: the converter is set up for exactly this number of
    // channels.
    parts->channels = parts->codec->ch_layout.nb_channels;
    if (parts->channels <= 0 || parts->codec->sample_rate <= 0) {
        return refuse(QStringLiteral("its sound has no channels or rate"));
    }
    // Only the samples' format changes: the rate and the channels stay as they are.
    if (swr_alloc_set_opts2(&parts->converter, &parts->codec->ch_layout, AV_SAMPLE_FMT_FLTP,
                            parts->codec->sample_rate, &parts->codec->ch_layout, parts->codec->sample_fmt,
                            parts->codec->sample_rate, 0, nullptr)
            < 0
        || swr_init(parts->converter) < 0) {
        return refuse(QStringLiteral("its samples cannot be converted"));
    }
    parts->packet = av_packet_alloc();
    parts->frame = av_frame_alloc();
    if (!parts->packet || !parts->frame) {
        return refuse(QStringLiteral("out of memory"));
    }
    std::unique_ptr<SoundFileDecoder> decoded(new SoundFileDecoder(std::move(parts)));
    // A file that names a sound but gives none is no sound.
    if (!decoded->decode()) {
        return refuse(QStringLiteral("no sound decodes from it"));
    }
    // The frame decoded for the check stays pending, so the first read() begins with it and
    // nothing is lost.
    return decoded;
}

SoundFileDecoder::SoundFileDecoder(std::unique_ptr<Parts> parts)
    : d(std::move(parts))
{
}

SoundFileDecoder::~SoundFileDecoder() = default;

int SoundFileDecoder::rate() const
{
    return d->codec->sample_rate;
}

bool SoundFileDecoder::decode()
{
    while (true) {
        // The codec is asked before it is fed, since one packet may hold several frames; EAGAIN
        // then means that it needs another packet.
        const int received = avcodec_receive_frame(d->codec, d->frame);
        if (received == 0) {
            AVFrame *frame = d->frame;
            const int channels = frame->ch_layout.nb_channels;
            if (frame->nb_samples <= 0 || channels != d->channels || frame->sample_rate != d->codec->sample_rate) {
                // A frame whose shape changed mid-file is left out rather than misread.
                av_frame_unref(frame);
                continue;
            }
            // An upper bound used to size the planes; swr_convert returns how many samples it
            // really wrote.
            const int count = swr_get_out_samples(d->converter, frame->nb_samples);
            // The converter writes every channel, so each needs a plane, though only the first two
            // are kept.
            std::vector<std::vector<float>> planes(size_t(channels), std::vector<float>(size_t(std::max(count, 0))));
            std::vector<uint8_t *> out(static_cast<size_t>(channels));
            for (int channel = 0; channel < channels; ++channel) {
                out[size_t(channel)] = reinterpret_cast<uint8_t *>(planes[size_t(channel)].data());
            }
            const int converted = swr_convert(d->converter, out.data(), count,
                                              const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            if (converted <= 0) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                std::vector<float> &pending = d->pending[side];
                // Drops what was already read, so the planes do not grow with the length of the
                // file.
                pending.erase(pending.begin(), pending.begin() + qsizetype(d->pendingAt));
                // For mono, side 1 gives min(1, 0) = 0, so both sides get the one plane; with six
                // channels the sides get planes 0 and 1.
                const std::vector<float> &plane = planes[size_t(std::min(side, channels - 1))];
                pending.insert(pending.end(), plane.begin(), plane.begin() + converted);
            }
            d->pendingAt = 0;
            return true;
        }
        if (received == AVERROR_EOF) {
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            qCInfo(lcSoundFiles) << "A sound file stopped decoding:" << avError(received);
            return false;
        }
        if (d->draining) {
            return false;
        }
        const int read = av_read_frame(d->format, d->packet);
        if (read < 0) {
            // The end of the file, or a read that failed: what the decoder holds comes out.
            d->draining = true;
            // A null packet tells the codec that no more input comes; it then gives out its held
            // frames and ends with AVERROR_EOF.
            avcodec_send_packet(d->codec, nullptr);
            continue;
        }
        // Packets of other streams, such as a cover picture, are passed over.
        if (d->packet->stream_index == d->stream) {
            const int sent = avcodec_send_packet(d->codec, d->packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                // A damaged packet is skipped; the next may decode.
                qCDebug(lcSoundFiles) << "A packet of a sound file did not decode:" << avError(sent);
            }
        }
        av_packet_unref(d->packet);
    }
}

bool SoundFileDecoder::rewind()
{
    if (av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(d->format, -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    // A drained codec takes no new packets until it is flushed. The pending frames need no
    // clearing, as loop() rewinds only after read() ran them out.
    avcodec_flush_buffers(d->codec);
    d->draining = false;
    return true;
}

qsizetype SoundFileDecoder::read(float *stereo, qsizetype frames)
{
    qsizetype written = 0;
    while (written < frames) {
        if (d->pendingFrames() == 0 && !decode()) {
            break;
        }
        // Asked for 1500 frames with 1152 pending, the first turn takes 1152; if the next frame
        // also has 1152, the second takes 348 and leaves 804.
        const qsizetype taken = std::min<qsizetype>(frames - written, qsizetype(d->pendingFrames()));
        const float *left = d->pending[0].data() + d->pendingAt;
        const float *right = d->pending[1].data() + d->pendingAt;
        for (qsizetype i = 0; i < taken; ++i) {
            stereo[(written + i) * 2] = left[i];
            stereo[(written + i) * 2 + 1] = right[i];
        }
        d->pendingAt += size_t(taken);
        written += taken;
    }
    // Counted across calls: when a request ends exactly on the last frame, the next read gives 0,
    // yet the total shows loop() that the pass had sound.
    d->passFrames += written;
    return written;
}

void SoundFileDecoder::loop(float *stereo, qsizetype frames)
{
    qsizetype written = 0;
    while (written < frames && !d->silent) {
        // From the start of a 1000-frame file, a request for 2500 is met by reads of 1000, 1000
        // and 500, with two rewinds between them.
        written += read(stereo + written * 2, frames - written);
        if (written < frames) {
            // A file that gave nothing in a whole pass would be read round and round for ever.
            d->silent = d->passFrames == 0 || !rewind();
            d->passFrames = 0;
        }
    }
    // Zeroes whatever the file did not fill; after a full request the range is empty.
    std::fill(stereo + written * 2, stereo + frames * 2, 0.0F);
}
