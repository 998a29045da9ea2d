#include "platform/media/PulseVoiceRecording.h"

#include "model/common/DomainError.h"
#include "model/common/FileFailure.h"
#include "platform/PlatformLog.h"
#include "platform/audio/PulseInput.h"
#include "platform/media/VoiceRecorder.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int sampleRate = VoiceRecorder::sampleRate;
constexpr int channelCount = VoiceRecorder::channelCount;
constexpr int bitRate = VoiceRecorder::bitRate;

// What the input brought is encoded on a short timer, so the encoder runs on this thread alone;
// the input delivers as often.
constexpr auto pollInterval = 40ms;

// What went wrong, as a clause: the library's own words for a system error ("No such file or
// directory") are not a sentence.
QString avError(int code)
{
    switch (AVUNERROR(code)) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EISDIR:
    case ENAMETOOLONG:
    case EIO:
        return FileFailure::reason(AVUNERROR(code));
    case ENOMEM:
        return QStringLiteral("there is not enough memory");
    default:
        return QStringLiteral("the audio encoder reported an error");
    }
}

void check(int code, const char *step)
{
    if (code < 0) {
        throw DomainError(
            QStringLiteral("The voice memo could not be %1: %2.").arg(QLatin1String(step), avError(code)));
    }
}

struct FormatDeleter
{
    void operator()(AVFormatContext *format) const
    {
        if (format->pb) {
            avio_closep(&format->pb);
        }
        avformat_free_context(format);
    }
};

struct CodecDeleter
{
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};

struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};

struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

} // namespace

// The AAC encoder and the MPEG-4 writer: mono float samples in, a finished file out.
struct PulseVoiceRecording::Encoder
{
    std::unique_ptr<AVFormatContext, FormatDeleter> format;
    std::unique_ptr<AVCodecContext, CodecDeleter> codec;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    AVStream *stream = nullptr;
    std::vector<float> pending;
    int64_t nextSample = 0;
    bool finished = false;

    explicit Encoder(const QString &path)
    {
        // The encoder reports its statistics at the end of every memo; only trouble is of use.
        av_log_set_level(AV_LOG_WARNING);
        const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) {
            throw DomainError(
                QStringLiteral("The voice memo could not be prepared: this system has no AAC encoder."));
        }
        AVFormatContext *output = nullptr;
        // The "file:" prefix keeps a colon in the path from being read as a protocol.
        const QByteArray url = "file:" + QFile::encodeName(path);
        check(avformat_alloc_output_context2(&output, nullptr, "ipod", url.constData()), "prepared");
        format.reset(output);

        codec.reset(avcodec_alloc_context3(aac));
        frame.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!codec || !frame || !packet) {
            check(AVERROR(ENOMEM), "prepared");
        }
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = sampleRate;
        av_channel_layout_default(&codec->ch_layout, channelCount);
        codec->bit_rate = bitRate;
        codec->time_base = AVRational { 1, sampleRate };
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        check(avcodec_open2(codec.get(), aac, nullptr), "prepared");

        stream = avformat_new_stream(format.get(), nullptr);
        if (!stream) {
            check(AVERROR(ENOMEM), "prepared");
        }
        stream->time_base = codec->time_base;
        check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "prepared");

        check(avio_open(&format->pb, url.constData(), AVIO_FLAG_WRITE), "created");
        check(avformat_write_header(format.get(), nullptr), "written");
    }

    void append(const float *samples, qsizetype count)
    {
        pending.insert(pending.end(), samples, samples + count);
        const auto frameSize = static_cast<size_t>(codec->frame_size);
        size_t used = 0;
        while (pending.size() - used >= frameSize) {
            encode(pending.data() + used, static_cast<int>(frameSize));
            used += frameSize;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }

    void finish()
    {
        if (finished) {
            return;
        }
        finished = true;
        if (!pending.empty()) {
            // The encoder takes a shorter last frame only when it says so; else it is padded
            // with silence.
            if (!(codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                pending.resize(static_cast<size_t>(codec->frame_size), 0.0f);
            }
            encode(pending.data(), static_cast<int>(pending.size()));
            pending.clear();
        }
        send(nullptr);
        check(av_write_trailer(format.get()), "finished");
        check(avio_closep(&format->pb), "finished");
    }

private:
    void encode(const float *samples, int count)
    {
        av_frame_unref(frame.get());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        frame->nb_samples = count;
        check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "written");
        check(av_frame_get_buffer(frame.get(), 0), "written");
        std::copy(samples, samples + count, reinterpret_cast<float *>(frame->data[0]));
        frame->pts = nextSample;
        nextSample += count;
        send(frame.get());
    }

    // Hands a frame to the encoder (none: the end) and writes every packet it has ready.
    void send(const AVFrame *input)
    {
        check(avcodec_send_frame(codec.get(), input), "encoded");
        while (true) {
            const int received = avcodec_receive_packet(codec.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            check(received, "encoded");
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            check(av_interleaved_write_frame(format.get(), packet.get()), "written");
        }
    }
};

// What the input and the recording share across their threads.
struct PulseVoiceRecording::Capture
{
    std::mutex mutex;
    // Read from the input and not yet taken by the recording.
    std::vector<float> samples;
};

PulseVoiceRecording::PulseVoiceRecording(const QString &path)
    : m_path(path)
    , m_encoder(std::make_unique<Encoder>(path))
    , m_capture(std::make_shared<Capture>())
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &PulseVoiceRecording::takeInput);
}

PulseVoiceRecording::~PulseVoiceRecording()
{
    stop();
}

void PulseVoiceRecording::record(std::function<void(bool started)> reported, std::function<void(bool away)> away)
{
    if (m_input || !m_encoder || m_encoder->finished) {
        reported(false);
        return;
    }
    m_reported = std::move(reported);
    m_away = std::move(away);
    // Each handler runs on libpulse's thread and hands on to this one; none runs once the input
    // is gone, which stop() and the destructor see to before anything else.
    PulseInput::Handlers handlers;
    handlers.started = [this](int, int) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_input) {
                    return;
                }
                if (m_recording) {
                    m_away(false);
                    return;
                }
                m_recording = true;
                m_poll.start();
                std::exchange(m_reported, nullptr)(true);
            },
            Qt::QueuedConnection);
    };
    handlers.frames = [capture = m_capture](const float *samples, qsizetype count) {
        const std::lock_guard lock(capture->mutex);
        capture->samples.insert(capture->samples.end(), samples, samples + count * channelCount);
    };
    handlers.away = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_input && m_recording) {
                    m_away(true);
                }
            },
            Qt::QueuedConnection);
    };
    const auto notStarted = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_input || m_recording) {
                    return;
                }
                m_input.reset();
                abandon();
                std::exchange(m_reported, nullptr)(false);
            },
            Qt::QueuedConnection);
    };
    handlers.noInput = notStarted;
    handlers.unreachable = notStarted;
    m_input = std::make_unique<PulseInput>(std::move(handlers), PulseInput::Format { sampleRate, channelCount },
                                           qsizetype(sampleRate * pollInterval.count() / 1000));
    if (!m_input->start()) {
        notStarted();
    }
}

void PulseVoiceRecording::stop()
{
    if (!m_input) {
        return;
    }
    // Gone at once, whatever the server does; what it brought is in the capture.
    m_input.reset();
    if (!m_recording) {
        // Still waiting for the server to start the input: given up, with its file.
        m_reported = nullptr;
        abandon();
        return;
    }
    m_poll.stop();
    takeInput();
    m_recording = false;
    if (m_encoder) {
        try {
            m_encoder->finish();
        } catch (const DomainError &failure) {
            qCWarning(lcPlatform) << "The recording ended early:" << failure.what();
        }
    }
}

void PulseVoiceRecording::takeInput()
{
    std::vector<float> samples;
    {
        const std::lock_guard lock(m_capture->mutex);
        samples.swap(m_capture->samples);
    }
    if (!m_encoder || m_encoder->finished || samples.empty()) {
        return;
    }
    try {
        m_encoder->append(samples.data(), qsizetype(samples.size()));
    } catch (const DomainError &failure) {
        // A full disk or a vanished folder ends the recording; what can still be finished is.
        qCWarning(lcPlatform) << "The recording ended early:" << failure.what();
        m_poll.stop();
        m_input.reset();
        m_recording = false;
        try {
            m_encoder->finish();
        } catch (const DomainError &unfinished) {
            // Nothing more of the file can be saved.
            qCWarning(lcPlatform) << "The recording could not be finished:" << unfinished.what();
        }
    }
}

void PulseVoiceRecording::abandon()
{
    m_encoder.reset();
    QFile::remove(m_path);
}
