#include "platform/media/QtVoiceRecording.h"

#include "model/common/BlockingPool.h"
#include "model/common/DomainError.h"
#include "platform/PlatformLog.h"
#include "platform/media/MediaThread.h"
#include "platform/media/VoiceRecorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QSemaphore>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int sampleRate = VoiceRecorder::sampleRate;
constexpr int channelCount = VoiceRecorder::channelCount;
constexpr int bitRate = VoiceRecorder::bitRate;

// Qt 6.4's PulseAudio input neither signals readyRead nor feeds a device in pull mode, so the
// input is read on a short timer, and what was read is encoded on one as often.
constexpr auto pollInterval = 40ms;
// How long stopping waits for the input's last reading; a reader that answers takes a few
// milliseconds.
constexpr auto finishWait = 80ms;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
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
struct QtVoiceRecording::Encoder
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

// What the input reader and the recording share across their threads.
struct QtVoiceRecording::Capture
{
    std::mutex mutex;
    // Read from the input and not yet taken by the recording.
    QByteArray bytes;
    bool floatSamples = true;
    // Released once the reader has read the input for the last time.
    QSemaphore finished;
};

namespace {

// Reads the default input on the voice media thread, where waiting for the sound server holds
// nothing else up, into the shared capture.
class InputReader : public QObject
{
    Q_OBJECT

public:
    explicit InputReader(std::shared_ptr<QtVoiceRecording::Capture> capture)
        : m_capture(std::move(capture))
        , m_poll(new QTimer(this))
    {
        m_poll->setInterval(pollInterval);
        connect(m_poll, &QTimer::timeout, this, &InputReader::take);
    }

    Q_INVOKABLE void start()
    {
        const BlockingPool::Worker waiting;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channelCount);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            format.setSampleFormat(QAudioFormat::Int16);
        }
        if (device.isNull() || !device.isFormatSupported(format)) {
            Q_EMIT started(false);
            return;
        }
        {
            const std::lock_guard lock(m_capture->mutex);
            m_capture->floatSamples = format.sampleFormat() == QAudioFormat::Float;
        }
        m_source = std::make_unique<QAudioSource>(device, format);
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            m_source.reset();
            m_input = nullptr;
            Q_EMIT started(false);
            return;
        }
        m_poll->start();
        Q_EMIT started(true);
    }

    // Reads what the input still holds, stops it and goes. Queued exactly once, by the recording.
    Q_INVOKABLE void finish()
    {
        const BlockingPool::Worker waiting;
        m_poll->stop();
        take();
        if (m_source) {
            m_source->stop();
        }
        m_input = nullptr;
        m_capture->finished.release();
        deleteLater();
    }

Q_SIGNALS:
    void started(bool running);

private:
    void take()
    {
        if (!m_input) {
            return;
        }
        const QByteArray read = m_input->readAll();
        const std::lock_guard lock(m_capture->mutex);
        m_capture->bytes.append(read);
    }

    std::shared_ptr<QtVoiceRecording::Capture> m_capture;
    QTimer *m_poll;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
};

} // namespace

QtVoiceRecording::QtVoiceRecording(const QString &path)
    : m_path(path)
    , m_encoder(std::make_unique<Encoder>(path))
    , m_capture(std::make_shared<Capture>())
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &QtVoiceRecording::takeInput);
}

QtVoiceRecording::~QtVoiceRecording()
{
    stop();
}

void QtVoiceRecording::record(std::function<void(bool started)> reported)
{
    if (m_reader || !m_encoder || m_encoder->finished) {
        reported(false);
        return;
    }
    auto *reader = new InputReader(m_capture);
    reader->moveToThread(MediaThread::context()->thread());
    m_reader = reader;
    m_reported = std::move(reported);
    connect(reader, &InputReader::started, this, [this](bool running) {
        if (!m_reader) {
            return;
        }
        const std::function<void(bool)> reported = std::exchange(m_reported, nullptr);
        if (running) {
            m_recording = true;
            m_poll.start();
        } else {
            endReader();
            abandon();
        }
        reported(running);
    });
    QMetaObject::invokeMethod(reader, "start", Qt::QueuedConnection);
}

void QtVoiceRecording::stop()
{
    if (!m_reader) {
        return;
    }
    if (!m_recording) {
        // Still waiting for the server to start the input: given up, with its file.
        m_reported = nullptr;
        endReader();
        abandon();
        return;
    }
    endReader();
    // The input's last reading, unless the server keeps the reader waiting: then the file ends
    // with what came before.
    m_capture->finished.tryAcquire(1, int(finishWait.count()));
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

void QtVoiceRecording::endReader()
{
    if (m_reader) {
        m_reader->disconnect(this);
        QMetaObject::invokeMethod(m_reader, "finish", Qt::QueuedConnection);
        m_reader = nullptr;
    }
}

void QtVoiceRecording::takeInput()
{
    bool floatSamples = true;
    {
        const std::lock_guard lock(m_capture->mutex);
        m_unread += m_capture->bytes;
        m_capture->bytes.clear();
        floatSamples = m_capture->floatSamples;
    }
    if (!m_encoder || m_encoder->finished) {
        m_unread.clear();
        return;
    }
    const qsizetype sampleSize = floatSamples ? qsizetype(sizeof(float)) : qsizetype(sizeof(qint16));
    const qsizetype count = m_unread.size() / sampleSize;
    if (count == 0) {
        // Nothing whole came since the last poll (an empty buffer has no address to copy from).
        return;
    }
    std::vector<float> samples(static_cast<size_t>(count));
    if (floatSamples) {
        std::memcpy(samples.data(), m_unread.constData(), samples.size() * sizeof(float));
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            qint16 value;
            std::memcpy(&value, m_unread.constData() + i * sampleSize, sizeof value);
            samples[static_cast<size_t>(i)] = static_cast<float>(value) / 32768.0f;
        }
    }
    m_unread.remove(0, count * sampleSize);
    try {
        m_encoder->append(samples.data(), count);
    } catch (const DomainError &failure) {
        // A full disk or a vanished folder ends the recording; what can still be finished is.
        qCWarning(lcPlatform) << "The recording ended early:" << failure.what();
        m_poll.stop();
        endReader();
        m_recording = false;
        try {
            m_encoder->finish();
        } catch (const DomainError &unfinished) {
            // Nothing more of the file can be saved.
            qCWarning(lcPlatform) << "The recording could not be finished:" << unfinished.what();
        }
    }
}

void QtVoiceRecording::abandon()
{
    m_encoder.reset();
    QFile::remove(m_path);
}

#include "QtVoiceRecording.moc"
