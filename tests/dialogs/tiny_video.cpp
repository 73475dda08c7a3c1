/*
 * Encodes a list of solid colours as MPEG-4 pictures in an AVI file, with an optional mono 16-bit
 * PCM track of sine tones, using libavformat and libavcodec. write_tiny_video builds an Encoder,
 * adds the picture stream and, when tones are given, the sound stream through add, then opens the
 * file and writes its header. For each picture index it fills and sends the picture, then sends
 * sound blocks up to the end of that picture's time, all through write, which drains packets into
 * the interleaving writer. Both encoders are flushed with null frames before the trailer. The
 * destructors release everything on every return, so a failure only sets the reason and returns
 * false.
 */
#include "tiny_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One stream of the file being written, with its encoder.
struct EncodedStream {
    // The three pointers start null so the destructor can free a stream that was never added or
    // only partly made.
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;

    ~EncodedStream() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

struct Encoder {
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    EncodedStream picture, sound;

    ~Encoder() {
        av_packet_free(&packet);
        // Formats flagged AVFMT_NOFILE own no I/O context to close, and a null format means the
        // output context was never made.
        if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Makes the stream's encoder and frame; the caller fills in the codec's settings first
    // through `setup`.
    template <class Setup> bool add(EncodedStream& s, AVCodecID id, Setup setup) {
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) return false;
        // The stream belongs to the format context and is freed with it; a false return here
        // leaves the codec and frame to the EncodedStream destructor.
        s.stream = avformat_new_stream(format, nullptr);
        s.codec = avcodec_alloc_context3(codec);
        s.frame = av_frame_alloc();
        if (!s.stream || !s.codec || !s.frame) return false;
        setup(s.codec);
        // The global-header flag must be set before avcodec_open2, since the encoder decides then
        // where its headers go.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(s.codec, codec, nullptr) < 0) return false;
        // Copies the opened encoder's settings into the stream so the header written later
        // describes it.
        avcodec_parameters_from_context(s.stream->codecpar, s.codec);
        // Only a starting value: the muxer may pick its own time base when the header is written,
        // which is why write rescales every packet.
        s.stream->time_base = s.codec->time_base;
        return true;
    }

    // Sends a frame (or nullptr to flush) and writes the packets that come out.
    bool write(EncodedStream& s, AVFrame* frame) {
        if (avcodec_send_frame(s.codec, frame) < 0) return false;
        // Loops until the encoder has no more packets for now, or none at all after a flush.
        while (avcodec_receive_packet(s.codec, packet) == 0) {
            av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
            packet->stream_index = s.stream->index;
            // The interleaving writer takes the packet's data and leaves it empty, so the one
            // packet can be reused for the next one.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

// One solid colour in the YUV planes (BT.601, limited range).
void fill(AVFrame* frame, uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    // Integer BT.601 studio-range weights: for white (255,255,255), y = 16 + (220·255 + 128) >> 8
    // = 16 + 219 = 235, and u = 128 + (0·255 + 128) >> 8 = 128.
    const int y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
    const int u = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
    const int v = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
    for (int row = 0; row < frame->height; ++row)
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][row * frame->linesize[0] + x] = uint8_t(y);
    // The chroma planes of YUV 4:2:0 have half the width and half the height of the luma plane.
    for (int row = 0; row < frame->height / 2; ++row)
        for (int x = 0; x < frame->width / 2; ++x) {
            frame->data[1][row * frame->linesize[1] + x] = uint8_t(u);
            frame->data[2][row * frame->linesize[2] + x] = uint8_t(v);
        }
}

// The frame's samples, which start at sample `first`: under picture time i the tone of
// tones_hz[i] (silence for 0).
void fill_tones(AVFrame* frame, const std::vector<double>& tones_hz, int per_picture,
                int64_t first) {
    // Mono packed S16, so all samples are in plane 0.
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < frame->nb_samples; ++i) {
        const int64_t at = first + i;
        // at / per_picture picks the tone of the picture whose time holds this sample; the caller
        // never passes a sample at or beyond tones_hz.size() × per_picture.
        const double hz = tones_hz[size_t(at / per_picture)];
        // The phase comes from the sample's absolute index, so the wave runs on unbroken across
        // blocks; 16000 is about half of the int16 maximum.
        samples[i] =
            int16_t(16000 * std::sin(2 * std::numbers::pi * hz * double(at) / kTinyVideoSoundRate));
    }
}

} // namespace

bool write_tiny_video(const std::string& path, int width, int height, int rate,
                      const std::vector<uint32_t>& colors, std::string* error,
                      const std::vector<double>& tones_hz, int sound_block) {
    Encoder e;
    auto fail = [&](const char* what) {
        *error = what;
        return false;
    };
    // The AVI muxer is named outright, so the extension of path does not matter.
    if (avformat_alloc_output_context2(&e.format, nullptr, "avi", path.c_str()) < 0)
        return fail("no AVI writer");
    e.packet = av_packet_alloc();
    if (!e.packet) return fail("out of memory");
    if (!e.add(e.picture, AV_CODEC_ID_MPEG4, [&](AVCodecContext* c) {
            c->width = width;
            c->height = height;
            c->time_base = AVRational{1, rate};
            c->framerate = AVRational{rate, 1};
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            // A group of one makes every picture a key frame.
            c->gop_size = 1;
        }))
        return fail("no MPEG-4 encoder");
    // With no tones there is no sound stream; e.sound stays empty and nothing below touches it.
    const bool sound = !tones_hz.empty();
    if (sound && !e.add(e.sound, AV_CODEC_ID_PCM_S16LE, [](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = kTinyVideoSoundRate;
            c->time_base = AVRational{1, kTinyVideoSoundRate};
            av_channel_layout_default(&c->ch_layout, 1);
        }))
        return fail("no PCM encoder");
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write the file");
    if (avformat_write_header(e.format, nullptr) < 0) return fail("cannot write the header");
    AVFrame* picture = e.picture.frame;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture, 0) < 0) return fail("out of memory");
    // Integer division: at rate 10 a picture's time holds 2205 samples, at rate 25 it holds 882.
    const int per_picture = kTinyVideoSoundRate / rate;
    const int block_frames = sound_block > 0 ? sound_block : per_picture;
    AVFrame* block = e.sound.frame;
    if (sound) {
        block->format = AV_SAMPLE_FMT_S16;
        block->sample_rate = kTinyVideoSoundRate;
        block->nb_samples = block_frames;
        av_channel_layout_default(&block->ch_layout, 1);
        if (av_frame_get_buffer(block, 0) < 0) return fail("out of memory");
    }
    // Each picture, then the sound up to the end of its time.
    const int64_t sound_frames = int64_t(tones_hz.size()) * per_picture;
    int64_t written = 0;
    // Runs on past the last colour while tones remain, writing sound only.
    for (size_t i = 0; i < std::max(colors.size(), tones_hz.size()); ++i) {
        if (i < colors.size()) {
            if (av_frame_make_writable(picture) < 0) return fail("the picture is busy");
            fill(picture, colors[i]);
            picture->pts = int64_t(i);
            if (!e.write(e.picture, picture)) return fail("cannot encode a picture");
        }
        // until stops at each picture's boundary, so blocks restart there: at rate 25 with
        // sound_block 64, picture 0 gets 13 blocks of 64 and one of 50, and the next block starts
        // at sample 882.
        for (const int64_t until = std::min(int64_t(i + 1) * per_picture, sound_frames);
             written < until; written += block->nb_samples) {
            // A copy made to write into has room for a whole block; the last one may be shorter.
            block->nb_samples = block_frames;
            if (av_frame_make_writable(block) < 0) return fail("the sound is busy");
            block->nb_samples = int(std::min<int64_t>(block_frames, until - written));
            // Sound pts counts samples (time base 1/22050), while picture pts counts pictures
            // (time base 1/rate).
            block->pts = written;
            fill_tones(block, tones_hz, per_picture, written);
            if (!e.write(e.sound, block)) return fail("cannot encode the sound");
        }
    }
    // A null frame makes each encoder hand out what it still holds; the sound is flushed only if
    // it was added, and the trailer comes last.
    if (!e.write(e.picture, nullptr) || (sound && !e.write(e.sound, nullptr)) ||
        av_write_trailer(e.format) < 0)
        return fail("cannot finish the file");
    return true;
}
