#include "runner/resources/sprite.h"

#include "runner/graphics/textures.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The colour a GIF frame is drawn over (0xBBGGRR 0x008040): no artist uses it, so the lower-left
// pixel of a frame with holes is keyed out as transparent.
constexpr int32_t kGifCanvasColor = 0x008040;
// Largest GIF canvas side decoded: keeps the canvas copies of many frames within memory.
constexpr int kMaxGifSide = 16384;

bool has_gif_extension(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gif";
}

// Walks the blocks of a GIF file, all reads checked against the end.
class GifReader {
  public:
    explicit GifReader(const std::vector<uint8_t>& file) : m_file(file) {}
    bool has(size_t n) const { return m_pos <= m_file.size() && m_file.size() - m_pos >= n; }
    size_t position() const { return m_pos; }
    uint8_t byte() { return has(1) ? m_file[m_pos++] : 0; }
    bool skip(size_t n) {
        if (!has(n)) return false;
        m_pos += n;
        return true;
    }
    // Skips a chain of data sub-blocks up to and including the terminating empty one.
    bool skip_sub_blocks() {
        while (has(1)) {
            uint8_t size = m_file[m_pos++];
            if (size == 0) return true;
            if (!skip(size)) return false;
        }
        return false;
    }

  private:
    const std::vector<uint8_t>& m_file;
    size_t m_pos = 0;
};

struct GifFrame {
    size_t control_begin = 0, control_end = 0; // the graphic control extension, when present
    size_t image_begin = 0, image_end = 0;     // image descriptor up to its last sub-block
    int disposal = 0;
};

// Finds every frame of the file; false when the file is not a GIF or is cut short.
bool gif_frame_list(const std::vector<uint8_t>& file, size_t& header_end,
                    std::vector<GifFrame>& frames) {
    GifReader r(file);
    if (!r.has(13) || std::memcmp(file.data(), "GIF", 3) != 0) return false;
    r.skip(10);
    uint8_t packed = r.byte();
    r.skip(2);
    if ((packed & 0x80) && !r.skip(size_t(3) << ((packed & 7) + 1))) return false;
    header_end = r.position();
    GifFrame next;
    while (r.has(1)) {
        size_t begin = r.position();
        uint8_t kind = r.byte();
        if (kind == 0x3B) break; // trailer
        if (kind == 0x21) {
            uint8_t label = r.byte();
            if (label == 0xF9 && r.has(2)) {
                // The packed byte follows the block size; the blocks are skipped from the size on.
                next.control_begin = begin;
                next.disposal = (file[r.position() + 1] >> 2) & 7;
            }
            if (!r.skip_sub_blocks()) return false;
            if (label == 0xF9) next.control_end = r.position();
            continue;
        }
        if (kind != 0x2C) break; // anything else ends the readable part
        next.image_begin = begin;
        if (!r.skip(8)) return false;
        uint8_t image_packed = r.byte();
        if ((image_packed & 0x80) && !r.skip(size_t(3) << ((image_packed & 7) + 1))) return false;
        if (!r.skip(1) || !r.skip_sub_blocks()) return false;
        next.image_end = r.position();
        frames.push_back(next);
        next = GifFrame{};
    }
    return !frames.empty();
}

// One frame on its own as 0xAARRGGBB pixels of the whole canvas, alpha 0 where it draws nothing.
std::vector<uint32_t> decode_gif_frame(const std::vector<uint8_t>& file, size_t header_end,
                                       const GifFrame& frame, int width, int height) {
    // A one-frame GIF of the same screen: header, this frame's control block and image.
    std::vector<uint8_t> one(file.begin(), file.begin() + long(header_end));
    one[11] = 0; // background index 0: pixels the frame does not cover stay transparent
    if (frame.control_end > frame.control_begin)
        one.insert(one.end(), file.begin() + long(frame.control_begin),
                   file.begin() + long(frame.control_end));
    one.insert(one.end(), file.begin() + long(frame.image_begin),
               file.begin() + long(frame.image_end));
    one.push_back(0x3B);
    int w = 0, h = 0, n = 0;
    stbi_uc* rgba = stbi_load_from_memory(one.data(), int(one.size()), &w, &h, &n, 4);
    std::vector<uint32_t> pixels;
    if (rgba && w == width && h == height) {
        pixels.resize(size_t(w) * size_t(h));
        for (size_t i = 0; i < pixels.size(); ++i) {
            const stbi_uc* p = rgba + i * 4;
            pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    stbi_image_free(rgba);
    return pixels;
}

} // namespace

std::vector<CBitmap32> gif_frames(const std::vector<uint8_t>& file) {
    size_t header_end = 0;
    std::vector<GifFrame> frames;
    if (!gif_frame_list(file, header_end, frames)) return {};
    int width = file[6] | file[7] << 8, height = file[8] | file[9] << 8;
    if (width > kMaxGifSide || height > kMaxGifSide) return {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    const uint32_t fill = argb_from_bgr(kGifCanvasColor, 255);
    CBitmap32 canvas = CBitmap32::solid(width, height, kGifCanvasColor);
    std::vector<CBitmap32> out;
    for (const GifFrame& frame : frames) {
        std::vector<uint32_t> pixels = decode_gif_frame(file, header_end, frame, width, height);
        if (pixels.empty()) return {};
        uint32_t* c = canvas.pixels();
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] >> 24) c[i] = pixels[i] | 0xFF000000u;
        out.push_back(canvas);
        if (frame.disposal != 1) std::fill(c, c + pixels.size(), fill);
    }
    return out;
}

// --- CMask ---

CMask::CMask(const CBitmap32& image) : m_width(image.width()), m_height(image.height()) {
    if (!image.exists()) return;
    m_bits.resize(size_t(m_width) * size_t(m_height));
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            m_bits[size_t(x) * size_t(m_height) + size_t(y)] = (image.pixel(x, y) >> 24) != 0;
}

// --- CSprite ---

// Textures are freed by whoever removes the sprite from the list (sprite_delete,
// sprite_clear_all): at program end the texture list may already be gone.
CSprite::~CSprite() = default;

bool CSprite::read(CStream& s) {
    if (s.read_int() != kSpriteVersion) return false;
    m_width = s.read_int();
    m_height = s.read_int();
    m_bbox_left = s.read_int();
    m_bbox_right = s.read_int();
    m_bbox_bottom = s.read_int();
    m_bbox_top = s.read_int();
    m_transparent = s.read_bool();
    m_smooth = s.read_bool();
    m_preload = s.read_bool();
    m_bbox_mode = s.read_int();
    m_precise = s.read_bool();
    m_xorigin = s.read_int();
    m_yorigin = s.read_int();
    const int32_t count = s.read_int();
    // Every stored bitmap takes at least its four-byte version word.
    if (count > 0 && size_t(count) > s.remaining() / 4) return false;
    m_images.clear();
    for (int32_t i = 0; i < count; ++i)
        m_images.push_back(CBitmap32::read(s));
    m_textures.clear();
    m_textures_made = false;
    build_masks();
    return true;
}

void CSprite::write(CStream& s) const {
    s.write_int(kSpriteVersion);
    s.write_int(m_width);
    s.write_int(m_height);
    s.write_int(m_bbox_left);
    s.write_int(m_bbox_right);
    s.write_int(m_bbox_bottom);
    s.write_int(m_bbox_top);
    s.write_bool(m_transparent);
    s.write_bool(m_smooth);
    s.write_bool(m_preload);
    s.write_int(m_bbox_mode);
    s.write_bool(m_precise);
    s.write_int(m_xorigin);
    s.write_int(m_yorigin);
    s.write_int(int32_t(m_images.size()));
    for (const CBitmap32& image : m_images)
        image.write(s);
}

bool CSprite::load_from_file(const std::string& path, int count, bool precise, bool transparent,
                             bool smooth, bool preload, int xorigin, int yorigin, bool keep_alpha) {
    std::vector<CBitmap32> images;
    int width = 0, height = 0;
    if (has_gif_extension(path)) {
        std::optional<std::vector<uint8_t>> file = read_file(path);
        if (!file) return false;
        std::vector<CBitmap32> frames = gif_frames(*file);
        if (frames.empty()) return false;
        width = frames[0].width();
        height = frames[0].height();
        for (const CBitmap32& frame : frames)
            images.push_back(
                CBitmap32::from_pixels(width, height, frame.pixels(), transparent, smooth, false));
    } else {
        // The alpha forms keep the picture's alpha and apply no colour key.
        CBitmap32 picture = keep_alpha ? CBitmap32::from_file(path, false, false, true)
                                       : CBitmap32::from_file(path, transparent, smooth, false);
        if (!picture.exists()) return false;
        const int n = count <= 0 ? 1 : count;
        width = picture.width() / n;
        height = picture.height();
        for (int i = 0; i < n; ++i)
            images.push_back(picture.part(i * width, 0, width, height));
    }
    reset();
    m_width = width;
    m_height = height;
    m_images = std::move(images);
    m_bbox_mode = 0;
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_precise = precise;
    m_xorigin = xorigin;
    m_yorigin = yorigin;
    make_textures();
    compute_bbox();
    build_masks();
    return true;
}

void CSprite::create_from_image(CBitmap32 image, bool precise, bool transparent, bool smooth,
                                bool preload, int xorigin, int yorigin) {
    reset();
    m_width = image.width();
    m_height = image.height();
    m_images.push_back(std::move(image));
    m_bbox_mode = 0;
    m_precise = precise;
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_xorigin = xorigin;
    m_yorigin = yorigin;
    make_textures();
    compute_bbox();
    build_masks();
}

void CSprite::add_image(CBitmap32 image) {
    if (m_images.empty()) {
        m_width = image.width();
        m_height = image.height();
    }
    image.resize(m_width, m_height);
    m_images.push_back(std::move(image));
    make_textures();
    compute_bbox();
    build_masks();
}

void CSprite::assign(const CSprite& source) {
    if (&source == this) return;
    reset();
    m_width = source.m_width;
    m_height = source.m_height;
    m_bbox_left = source.m_bbox_left;
    m_bbox_top = source.m_bbox_top;
    m_bbox_right = source.m_bbox_right;
    m_bbox_bottom = source.m_bbox_bottom;
    m_transparent = source.m_transparent;
    m_smooth = source.m_smooth;
    m_preload = source.m_preload;
    m_bbox_mode = source.m_bbox_mode;
    m_precise = source.m_precise;
    m_xorigin = source.m_xorigin;
    m_yorigin = source.m_yorigin;
    m_images = source.m_images;
    make_textures();
    build_masks();
}

void CSprite::reset() {
    free_textures();
    free_masks();
    m_images.clear();
    m_bbox_mode = 0;
    m_bbox_left = m_bbox_top = m_bbox_right = m_bbox_bottom = 0;
    m_width = m_height = 1;
    m_xorigin = m_yorigin = 0;
    m_precise = true;
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
}

void CSprite::compute_bbox() {
    if (m_bbox_mode == int(BBoxMode::manual)) return;
    if (m_bbox_mode == int(BBoxMode::automatic) && m_transparent) {
        if (m_images.empty()) {
            m_bbox_left = m_bbox_top = m_bbox_right = m_bbox_bottom = 0;
            return;
        }
        m_bbox_left = m_width - 1;
        m_bbox_top = m_height - 1;
        m_bbox_right = 0;
        m_bbox_bottom = 0;
        for (const CBitmap32& image : m_images) {
            RBoundingBox b = image.bounding_box();
            m_bbox_left = std::min(m_bbox_left, b.left);
            m_bbox_top = std::min(m_bbox_top, b.top);
            m_bbox_right = std::max(m_bbox_right, b.right);
            m_bbox_bottom = std::max(m_bbox_bottom, b.bottom);
        }
        return;
    }
    m_bbox_left = 0;
    m_bbox_top = 0;
    m_bbox_right = m_width - 1;
    m_bbox_bottom = m_height - 1;
}

void CSprite::build_masks() {
    free_masks();
    // Without masks the collision code counts every pixel of the width × height rectangle.
    if (!m_precise || !m_transparent || m_images.empty()) return;
    m_masks.reserve(m_images.size());
    for (const CBitmap32& image : m_images)
        m_masks.emplace_back(image);
    m_mask_present = true;
}

void CSprite::free_masks() {
    m_masks.clear();
    m_mask_present = false;
}

void CSprite::make_textures() {
    free_textures();
    // The GL driver keeps textures resident by itself, so preload needs no call of its own.
    for (const CBitmap32& image : m_images)
        m_textures.push_back(texture_from_bitmap(image));
    m_textures_made = true;
}

void CSprite::free_textures() {
    for (int t : m_textures)
        if (t >= 0) texture_free(t);
    m_textures.clear();
    m_textures_made = false;
}

int CSprite::texture(int subimage) {
    if (m_images.empty()) return -1;
    if (!m_textures_made) make_textures();
    return m_textures[size_t(wrap_subimage(subimage, count()))];
}

void CSprite::set_bbox_mode(int mode) {
    if (mode < 0 || mode > 2 || mode == m_bbox_mode) return;
    m_bbox_mode = mode;
    compute_bbox();
}

void CSprite::set_precise(bool precise) {
    if (precise == m_precise) return;
    m_precise = precise;
    build_masks();
}

void CSprite::set_alpha_from(const CSprite& source) {
    if (source.m_images.empty()) return;
    // Taken from copies first: source may be this sprite.
    std::vector<CBitmap32> alpha = source.m_images;
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i].set_alpha_from(alpha[i % alpha.size()]);
    make_textures();
}
