#include "tiny_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;

    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Sends a picture (or nullptr to flush) and writes the packets that come out.
    bool write(AVFrame* picture) {
        if (avcodec_send_frame(codec, picture) < 0) return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

// One solid colour in the YUV planes (BT.601, limited range).
void fill(AVFrame* frame, uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    const int y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
    const int u = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
    const int v = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
    for (int row = 0; row < frame->height; ++row)
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][row * frame->linesize[0] + x] = uint8_t(y);
    for (int row = 0; row < frame->height / 2; ++row)
        for (int x = 0; x < frame->width / 2; ++x) {
            frame->data[1][row * frame->linesize[1] + x] = uint8_t(u);
            frame->data[2][row * frame->linesize[2] + x] = uint8_t(v);
        }
}

} // namespace

bool write_tiny_video(const std::string& path, int width, int height, int rate,
                      const std::vector<uint32_t>& colors, std::string* error) {
    Encoder e;
    auto fail = [&](const char* what) {
        *error = what;
        return false;
    };
    if (avformat_alloc_output_context2(&e.format, nullptr, "avi", path.c_str()) < 0)
        return fail("no AVI writer");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail("no MPEG-4 encoder");
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.stream || !e.codec || !e.frame || !e.packet) return fail("out of memory");
    e.codec->width = width;
    e.codec->height = height;
    e.codec->time_base = AVRational{1, rate};
    e.codec->framerate = AVRational{rate, 1};
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->gop_size = 1;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0) return fail("the encoder does not open");
    avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write the file");
    if (avformat_write_header(e.format, nullptr) < 0) return fail("cannot write the header");
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = width;
    e.frame->height = height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
    for (size_t i = 0; i < colors.size(); ++i) {
        if (av_frame_make_writable(e.frame) < 0) return fail("the picture is busy");
        fill(e.frame, colors[i]);
        e.frame->pts = int64_t(i);
        if (!e.write(e.frame)) return fail("cannot encode a picture");
    }
    if (!e.write(nullptr) || av_write_trailer(e.format) < 0) return fail("cannot finish the file");
    return true;
}
