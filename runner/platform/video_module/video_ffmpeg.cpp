// The video decoder on FFmpeg, built as a module of its own: the container is read with
// libavformat, the first video stream decoded with libavcodec and converted to 32-bit pictures
// with libswscale.
#include "runner/platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// Pictures larger than this on a side are refused: a damaged header must not make the
// converter allocate gigabytes.
constexpr int kMaxVideoSide = 8192;

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegVideo final : public VideoDecoder {
  public:
    ~FfmpegVideo() override {
        sws_freeContext(m_scaler);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    bool open(const std::string& path, std::string* error) {
        int code = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
        if (code < 0) return fail(error, "cannot open " + path + ": " + describe(code));
        code = avformat_find_stream_info(m_format, nullptr);
        if (code < 0) return fail(error, "cannot read " + path + ": " + describe(code));
        const AVCodec* decoder = nullptr;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (m_stream < 0 || !decoder) return fail(error, path + " holds no video it can show");
        const AVCodecParameters* parameters = m_format->streams[m_stream]->codecpar;
        if (parameters->width <= 0 || parameters->height <= 0 ||
            parameters->width > kMaxVideoSide || parameters->height > kMaxVideoSide)
            return fail(error, path + ": the video's size is out of range");
        m_codec = avcodec_alloc_context3(decoder);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_codec || !m_frame || !m_packet) return fail(error, "out of memory");
        avcodec_parameters_to_context(m_codec, parameters);
        code = avcodec_open2(m_codec, decoder, nullptr);
        if (code < 0) return fail(error, path + ": cannot decode the video: " + describe(code));
        m_width = parameters->width;
        m_height = parameters->height;
        m_time_base = av_q2d(m_format->streams[m_stream]->time_base);
        return true;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    bool next_picture(std::vector<uint32_t>* pixels, double* seconds) override {
        for (;;) {
            const int code = avcodec_receive_frame(m_codec, m_frame);
            if (code == 0) return convert(pixels, seconds);
            if (code != AVERROR(EAGAIN) || m_drained) return false;
            feed();
        }
    }

    bool rewind() override {
        if (av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(m_codec);
        m_drained = false;
        m_last_seconds = 0;
        return true;
    }

  private:
    static bool fail(std::string* error, std::string text) {
        if (error) *error = std::move(text);
        return false;
    }

    // Gives the decoder the next packet of the stream, or tells it the stream ended.
    void feed() {
        while (av_read_frame(m_format, m_packet) >= 0) {
            const bool ours = m_packet->stream_index == m_stream;
            const int code = ours ? avcodec_send_packet(m_codec, m_packet) : 0;
            av_packet_unref(m_packet);
            // A damaged packet is skipped; the decoder goes on with the next one.
            if (ours && code != AVERROR_INVALIDDATA) return;
        }
        avcodec_send_packet(m_codec, nullptr);
        m_drained = true;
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
        m_last_seconds = stamp == AV_NOPTS_VALUE ? m_last_seconds : double(stamp) * m_time_base;
        *seconds = m_last_seconds;
        av_frame_unref(m_frame);
        return true;
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_stream = -1;
    int m_width = 0, m_height = 0;
    double m_time_base = 0, m_last_seconds = 0;
    bool m_drained = false;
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
