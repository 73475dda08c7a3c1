// The video decoder on FFmpeg, built as a module of its own: the container is read with
// libavformat, the first video stream and the best sound stream decoded with libavcodec, the
// pictures converted to 32-bit with libswscale and the sound to 16-bit stereo with
// libswresample.
#include "runner/platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <deque>

namespace platform {

namespace {

// Pictures larger than this on a side are refused: a damaged header must not make the
// converter allocate gigabytes.
constexpr int kMaxVideoSide = 8192;
// Sound rates outside this range are no sound this decoder plays.
constexpr int kMinSoundRate = 1000, kMaxSoundRate = 384000;
// Packets of one stream read while the other one was wanted wait in memory; a file whose
// streams are far apart (or a caller that never takes the sound) loses the oldest beyond this
// many bytes. The limit is one of memory rather than of packets: finding that the pictures
// have ended reads the whole rest of the file, and a sound track that goes on after the last
// picture must still be there to play (minutes of compressed sound are a few megabytes).
constexpr size_t kMaxWaitingBytes = size_t(64) << 20;

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// One stream of the file with its decoder and the packets read for it but not yet decoded.
struct StreamDecoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
    std::deque<AVPacket*> waiting;
    size_t waiting_bytes = 0;
    bool drained = false; // the decoder was told the stream ended
    double time_base = 0;

    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;
    ~StreamDecoder() {
        drop_waiting();
        avcodec_free_context(&codec);
    }

    // Opens the decoder of the best stream of the kind; false (and nothing open) when the file
    // has none that decodes.
    bool open(AVFormatContext* format, AVMediaType kind) {
        const AVCodec* decoder = nullptr;
        const int found = av_find_best_stream(format, kind, -1, -1, &decoder, 0);
        if (found < 0 || !decoder) return false;
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[found]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0) {
            avcodec_free_context(&codec);
            return false;
        }
        index = found;
        time_base = av_q2d(format->streams[found]->time_base);
        return true;
    }

    void keep(AVPacket* packet) {
        if (!packet) return;
        waiting_bytes += size_t(packet->size);
        waiting.push_back(packet);
        while (waiting_bytes > kMaxWaitingBytes) {
            AVPacket* oldest = take_waiting();
            av_packet_free(&oldest);
        }
    }

    // Takes the oldest waiting packet off the queue; the caller owns it.
    AVPacket* take_waiting() {
        AVPacket* packet = waiting.front();
        waiting.pop_front();
        waiting_bytes -= size_t(packet->size);
        return packet;
    }

    void drop_waiting() {
        for (AVPacket*& packet : waiting)
            av_packet_free(&packet);
        waiting.clear();
        waiting_bytes = 0;
    }

    void restart() {
        drop_waiting();
        if (codec) avcodec_flush_buffers(codec);
        drained = false;
    }
};

class FfmpegVideo final : public VideoDecoder {
  public:
    ~FfmpegVideo() override {
        sws_freeContext(m_scaler);
        swr_free(&m_resampler);
        av_frame_free(&m_frame);
        av_frame_free(&m_sound_frame);
        av_packet_free(&m_packet);
        avformat_close_input(&m_format);
    }

    bool open(const std::string& path, std::string* error) {
        int code = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
        if (code < 0) return fail(error, "cannot open " + path + ": " + describe(code));
        code = avformat_find_stream_info(m_format, nullptr);
        if (code < 0) return fail(error, "cannot read " + path + ": " + describe(code));
        m_frame = av_frame_alloc();
        m_sound_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_sound_frame || !m_packet) return fail(error, "out of memory");
        if (!m_picture.open(m_format, AVMEDIA_TYPE_VIDEO))
            return fail(error, path + " holds no video it can show");
        const AVCodecParameters* parameters = m_format->streams[m_picture.index]->codecpar;
        if (parameters->width <= 0 || parameters->height <= 0 ||
            parameters->width > kMaxVideoSide || parameters->height > kMaxVideoSide)
            return fail(error, path + ": the video's size is out of range");
        m_width = parameters->width;
        m_height = parameters->height;
        // A video whose sound does not decode is shown without it.
        if (m_sound.open(m_format, AVMEDIA_TYPE_AUDIO)) {
            const int rate = m_sound.codec->sample_rate;
            if (rate >= kMinSoundRate && rate <= kMaxSoundRate) m_sound_rate = rate;
        }
        return true;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int sound_rate() const override { return m_sound_rate; }

    bool next_picture(std::vector<uint32_t>* pixels, double* seconds) override {
        return receive(m_picture, m_frame) && convert(pixels, seconds);
    }

    bool next_sound(std::vector<int16_t>* samples, double* seconds) override {
        if (m_sound_rate == 0) return false;
        // A block that does not convert is skipped; the sound goes on with the next one.
        while (receive(m_sound, m_frame))
            if (convert_sound(samples, seconds)) return true;
        return false;
    }

    bool rewind() override {
        if (av_seek_frame(m_format, m_picture.index, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        m_picture.restart();
        m_sound.restart();
        m_last_seconds = 0;
        m_sound_end = 0;
        return true;
    }

  private:
    static bool fail(std::string* error, std::string text) {
        if (error) *error = std::move(text);
        return false;
    }

    StreamDecoder* decoder_of(int stream) {
        if (stream == m_picture.index) return &m_picture;
        if (stream == m_sound.index && m_sound_rate > 0) return &m_sound;
        return nullptr;
    }

    // The next decoded frame of the stream; false at its end.
    bool receive(StreamDecoder& s, AVFrame* frame) {
        for (;;) {
            const int code = avcodec_receive_frame(s.codec, frame);
            if (code == 0) return true;
            if (code != AVERROR(EAGAIN) || s.drained) return false;
            feed(s);
        }
    }

    // Gives the decoder the next packet of its stream (one that waited, else one read from the
    // file, keeping the other stream's packets on the way), or tells it the stream ended.
    void feed(StreamDecoder& s) {
        for (;;) {
            AVPacket* packet = nullptr;
            if (!s.waiting.empty()) {
                packet = s.take_waiting();
            } else if (av_read_frame(m_format, m_packet) >= 0) {
                StreamDecoder* owner = decoder_of(m_packet->stream_index);
                if (owner != &s) {
                    if (owner) owner->keep(av_packet_clone(m_packet));
                    av_packet_unref(m_packet);
                    continue;
                }
                packet = av_packet_clone(m_packet);
                av_packet_unref(m_packet);
            } else {
                avcodec_send_packet(s.codec, nullptr);
                s.drained = true;
                return;
            }
            const int code = packet ? avcodec_send_packet(s.codec, packet) : 0;
            av_packet_free(&packet);
            // A damaged packet is skipped; the decoder goes on with the next one.
            if (code != AVERROR_INVALIDDATA) return;
        }
    }

    bool convert(std::vector<uint32_t>* pixels, double* seconds) {
        // Pictures whose size changed mid-stream are scaled back to the size announced.
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height,
                                        AVPixelFormat(m_frame->format), m_width, m_height,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler) return false;
        pixels->assign(size_t(m_width) * size_t(m_height), 0);
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels->data()), nullptr, nullptr,
                              nullptr};
        const int strides[4] = {m_width * 4, 0, 0, 0};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        const int64_t stamp = m_frame->best_effort_timestamp;
        // A picture without a time follows the one before it.
        m_last_seconds =
            stamp == AV_NOPTS_VALUE ? m_last_seconds : double(stamp) * m_picture.time_base;
        *seconds = m_last_seconds;
        av_frame_unref(m_frame);
        return true;
    }

    // The decoded sound block as 16-bit stereo at the stream's rate. The resampler configures
    // itself from the first block, and again when the blocks' layout or format changes.
    bool convert_sound(std::vector<int16_t>* samples, double* seconds) {
        if (!m_resampler) m_resampler = swr_alloc();
        int code = m_resampler ? resample() : AVERROR(ENOMEM);
        if (code == AVERROR_INPUT_CHANGED) {
            swr_close(m_resampler);
            code = resample();
        }
        const int64_t stamp = m_frame->best_effort_timestamp;
        const double start =
            stamp == AV_NOPTS_VALUE ? m_sound_end : double(stamp) * m_sound.time_base;
        av_frame_unref(m_frame);
        if (code < 0 || m_sound_frame->nb_samples <= 0) return false;
        const int16_t* data = reinterpret_cast<const int16_t*>(m_sound_frame->data[0]);
        samples->assign(data, data + size_t(m_sound_frame->nb_samples) * 2);
        *seconds = start;
        // A block without a time follows the one before it.
        m_sound_end = start + double(m_sound_frame->nb_samples) / m_sound_rate;
        return true;
    }

    int resample() {
        av_frame_unref(m_sound_frame);
        m_sound_frame->format = AV_SAMPLE_FMT_S16;
        m_sound_frame->sample_rate = m_sound_rate;
        av_channel_layout_default(&m_sound_frame->ch_layout, 2);
        return swr_convert_frame(m_resampler, m_sound_frame, m_frame);
    }

    AVFormatContext* m_format = nullptr;
    StreamDecoder m_picture, m_sound;
    AVFrame* m_frame = nullptr;
    AVFrame* m_sound_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_width = 0, m_height = 0, m_sound_rate = 0;
    double m_last_seconds = 0, m_sound_end = 0;
};

} // namespace

} // namespace platform

// The module's one entry point, looked up by name when the module is loaded (video_loader.cpp).
// The decoder is made and destroyed with the same compiler and library as the program.
extern "C" __attribute__((visibility("default"))) platform::VideoDecoder*
runner_video_open(const char* path, std::string* error) {
    // The library's own log would repeat on standard error what the error text says.
    av_log_set_level(AV_LOG_QUIET);
    auto video = std::make_unique<platform::FfmpegVideo>();
    if (!video->open(path, error)) return nullptr;
    return video.release();
}
