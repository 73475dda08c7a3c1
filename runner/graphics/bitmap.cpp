/*
 * Turns game data, image files and drawing requests into CBitmap32 images of 0xAARRGGBB words, and
 * writes them back out as stored streams or Windows bitmap files. The from_file, from_image and
 * from_pixels loaders run in that order: read the bytes, decode to RGBA with stb_image, reorder to
 * ARGB, then either keep alpha or lay the image over a background. Images marked transparent then
 * go through make_transparent, which keys out the lower-left pixel's colour and bleeds neighbour
 * colours into the holes, and optionally smooth_edges. The helpers in the anonymous namespace are
 * private to this file: colour mixing for gradients, clipped rectangle and ellipse fills, and
 * little-endian writers for the BMP header.
 */
#include "runner/graphics/bitmap.h"

#include "runner/loading/stream.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The key colour laid under transparent images (0xBBGGRR 0x008040), so that the lower-left
// pixel of a drawn image with holes has a colour no artist uses.
constexpr int32_t kTransparentFill = 0x008040;

// Largest side accepted from outside data: keeps width × height × 4 far from overflow.
constexpr int kMaxBitmapSide = 32768;

// Extracts one 8-bit channel; the cast to uint32_t first keeps the shift logical, so a negative
// colour gives no sign bits.
uint8_t channel(int32_t color, int shift) {
    return uint8_t((uint32_t(color) >> shift) & 0xFF);
}

// Mixes two 0xBBGGRR colours channel by channel: t = 0 gives c1, t = 1 gives c2. Each channel is
// rounded with nearbyint, so under the default round-to-nearest-even mode, channels 0 and 255 at t
// = 0.5 give 127.5, which rounds to 128. The fourth byte of the result is always 0.
int32_t merge(int32_t c1, int32_t c2, double t) {
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double v = (1.0 - t) * channel(c1, shift) + t * channel(c2, shift);
        out |= int32_t(std::clamp(std::nearbyint(v), 0.0, 255.0)) << shift;
    }
    return out;
}

// Fills the half-open box [x1, x2) × [y1, y2), clipped to the bitmap first, so any coordinates are
// accepted and an empty or inverted box writes nothing.
void fill_rect(CBitmap32& b, int x1, int y1, int x2, int y2, uint32_t argb) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, b.width());
    y2 = std::min(y2, b.height());
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            b.pixel(x, y) = argb;
}

// A filled ellipse inscribed in the box (right and bottom edges excluded, as a pen of width 1
// fills it): pixel centres inside the ellipse.
void fill_ellipse(CBitmap32& b, int x1, int y1, int x2, int y2, uint32_t argb) {
    // For the box 0..4, rx = 2 and cx = 2, so pixel 0's centre at 0.5 lies at dx = -0.75. A box
    // with zero or negative width or height draws nothing.
    double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
    if (rx <= 0 || ry <= 0) return;
    double cx = x1 + rx, cy = y1 + ry;
    for (int y = std::max(y1, 0); y < std::min(y2, b.height()); ++y)
        for (int x = std::max(x1, 0); x < std::min(x2, b.width()); ++x) {
            // Distances are normalised by the radii, so the same unit-circle test serves every
            // aspect ratio.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) b.pixel(x, y) = argb;
        }
}

// Little-endian, as the BMP header requires: 0x1234 is pushed as 0x34 then 0x12.
void write_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void write_u32(std::vector<uint8_t>& out, uint32_t v) {
    write_u16(out, v & 0xFFFF);
    write_u16(out, v >> 16);
}

} // namespace

// Every word 0 means every pixel starts fully transparent black. The size_t product keeps a large
// width × height from overflowing int.
CBitmap32::CBitmap32(int width, int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), 0) {}

// A version mismatch returns an empty bitmap at once, before the remaining fields are read.
CBitmap32 CBitmap32::read(CStream& stream) {
    if (stream.read_int() != kBitmap32Version) return {};
    if (stream.read_int() <= 0) return {};
    int width = stream.read_int();
    int height = stream.read_int();
    // The compressed block is taken off the outer stream before the size check, so the block has
    // already been consumed when the size check throws.
    CStream data = stream.read_compressed();
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        throw StreamError("bitmap of impossible size");
    CBitmap32 b(width, height);
    // Pixels are read as raw bytes straight into the words, in the same layout that write stores.
    data.read_bytes(b.m_pixels.data(), b.m_pixels.size() * 4);
    return b;
}

// Writes the same field order read expects. An empty bitmap stops after the version and a 0 exists
// flag.
void CBitmap32::write(CStream& stream) const {
    stream.write_int(kBitmap32Version);
    stream.write_int(exists() ? 1 : 0);
    if (!exists()) return;
    stream.write_int(m_width);
    stream.write_int(m_height);
    auto bytes = reinterpret_cast<const uint8_t*>(m_pixels.data());
    stream.write_compressed({bytes, m_pixels.size() * 4});
}

// argb_from_bgr swaps the language's blue-green-red order into ARGB, so colour 0x0000FF (red)
// becomes 0xFFFF0000.
CBitmap32 CBitmap32::solid(int width, int height, int32_t color) {
    CBitmap32 b(std::max(width, 1), std::max(height, 1));
    std::fill(b.m_pixels.begin(), b.m_pixels.end(), argb_from_bgr(color, 255));
    return b;
}

// Starts with opaque black, which is what an unknown kind leaves behind. Every kind paints with
// alpha 255.
CBitmap32 CBitmap32::gradient(int width, int height, int32_t color1, int32_t color2, int kind) {
    int w = std::max(width, 1), h = std::max(height, 1);
    CBitmap32 b(w, h);
    std::fill(b.m_pixels.begin(), b.m_pixels.end(), 0xFF000000u);
    auto col = [](int32_t c) { return argb_from_bgr(c, 255); };
    // Half the shorter side: the number of one-pixel steps before the rectangle and ellipse kinds
    // meet in the middle.
    int m = std::min(w, h) / 2;
    switch (kind) {
    // Kind 0 uses one column per step with t = i / w, so the last column gets t = (w - 1) / w.
    case 0:
        for (int i = 0; i < w; ++i)
            fill_rect(b, i, 0, i + 1, h, col(merge(color1, color2, double(i) / w)));
        break;
    case 1:
        for (int i = 0; i < h; ++i)
            fill_rect(b, 0, i, w, i + 1, col(merge(color1, color2, double(i) / h)));
        break;
    case 2:
        // Each step fills a rectangle one pixel smaller on every side over the previous one,
        // leaving concentric frames. For w = 10 and h = 6, m = 3 and the four steps use t = 0,
        // 1/3, 2/3 and 1. The guard on m keeps a one-pixel side from dividing by zero.
        for (int l = 0; l <= m; ++l)
            fill_rect(b, l, l, w - l, h - l, col(merge(color1, color2, m ? double(l) / m : 0.0)));
        break;
    case 3:
        // The corners outside the outermost ellipse keep color1.
        fill_rect(b, 0, 0, w, h, col(color1));
        for (int l = 0; l <= m; ++l)
            fill_ellipse(b, l, l, w - l, h - l,
                         col(merge(color1, color2, m ? double(l) / m : 0.0)));
        break;
    case 4: {
        // Columns are painted in mirrored pairs from both edges toward the middle. A column at x =
        // w lies outside the bitmap and is clipped away by fill_rect.
        int f = w / 2;
        for (int i = 0; i <= f; ++i) {
            uint32_t c = col(merge(color1, color2, f ? double(i) / f : 0.0));
            fill_rect(b, i, 0, i + 1, h, c);
            fill_rect(b, w - i, 0, w - i + 1, h, c);
        }
        break;
    }
    case 5: {
        // The vertical counterpart of kind 4: rows are painted in pairs from the top and bottom
        // edges toward the middle.
        int g = h / 2;
        for (int i = 0; i <= g; ++i) {
            uint32_t c = col(merge(color1, color2, g ? double(i) / g : 0.0));
            fill_rect(b, 0, i, w, i + 1, c);
            fill_rect(b, 0, h - i, w, h - i + 1, c);
        }
        break;
    }
    default:
        break;
    }
    return b;
}

// An image with zero width or height, or no pixel data, gives an empty bitmap.
CBitmap32 CBitmap32::from_pixels(int width, int height, const uint32_t* pixels, bool transparent,
                                 bool smooth, bool keep_alpha) {
    if (width <= 0 || height <= 0 || !pixels) return {};
    CBitmap32 b(width, height);
    if (keep_alpha) {
        // With keep_alpha the words are copied unchanged, including their alpha.
        std::memcpy(b.m_pixels.data(), pixels, b.m_pixels.size() * 4);
    } else {
        // Lay the image over its background as drawing it onto an opaque picture would.
        uint32_t under = transparent ? argb_from_bgr(kTransparentFill, 255) : 0xFF000000u;
        for (size_t i = 0; i < b.m_pixels.size(); ++i) {
            // A rounded blend of each channel with the background, weighted by alpha. For alpha
            // 128, a top channel of 255 over a bottom channel of 0 gives (32640 + 127) / 255 =
            // 128.
            uint32_t p = pixels[i], a = p >> 24, out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t top = (p >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
                out |= ((top * a + bottom * (255 - a) + 127) / 255) << shift;
            }
            b.m_pixels[i] = out;
        }
    }
    // With transparent set, fully transparent pixels have just been filled with the key colour, so
    // keying on the lower-left pixel removes them again when that corner was a hole.
    if (transparent) {
        b.make_transparent();
        if (smooth) b.smooth_edges();
    }
    return b;
}

CBitmap32 CBitmap32::from_image(std::span<const uint8_t> file, bool transparent, bool smooth,
                                bool keep_alpha) {
    // stb_image takes the length as an int, so longer buffers are refused rather than truncated.
    if (file.empty() || file.size() > size_t(INT32_MAX)) return {};
    int w = 0, h = 0, n = 0;
    // The size is read from the header first, so oversized images are refused before a buffer is
    // allocated for them.
    if (!stbi_info_from_memory(file.data(), int(file.size()), &w, &h, &n) || w > kMaxBitmapSide ||
        h > kMaxBitmapSide)
        return {};
    // Asking for 4 channels makes stb_image expand grey, RGB and palette images to RGBA, so the
    // loop below always finds 4 bytes per pixel.
    stbi_uc* rgba = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    if (!rgba) return {};
    std::vector<uint32_t> argb(size_t(w) * size_t(h));
    for (size_t i = 0; i < argb.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        // Reorders stb_image's R, G, B, A bytes into a 0xAARRGGBB word.
        argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return from_pixels(w, h, argb.data(), transparent, smooth, keep_alpha);
}

CBitmap32 CBitmap32::from_file(const std::string& path, bool transparent, bool smooth,
                               bool keep_alpha) {
    // A file that cannot be opened gives an empty bitmap. Otherwise the whole file is read into
    // memory before decoding.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return from_image(bytes, transparent, smooth, keep_alpha);
}

CBitmap32 CBitmap32::part(int x, int y, int width, int height) const {
    // The checks compare x against m_width - width, not x + width against m_width, so a huge width
    // cannot overflow the addition.
    if (!exists() || width <= 0 || height <= 0 || x < 0 || y < 0 || x > m_width - width ||
        y > m_height - height)
        return {};
    CBitmap32 b(width, height);
    for (int row = 0; row < height; ++row)
        std::memcpy(&b.pixel(0, row), &m_pixels[size_t(y + row) * size_t(m_width) + size_t(x)],
                    size_t(width) * 4);
    return b;
}

void CBitmap32::make_transparent() {
    if (!exists()) return;
    // Only the colour bits form the key, so a key pixel matches whatever its alpha is.
    uint32_t key = pixel(0, m_height - 1) & 0xFFFFFF;
    for (uint32_t& p : m_pixels)
        if ((p & 0xFFFFFF) == key) p &= 0xFFFFFF;
    bleed_into_transparent();
}

void CBitmap32::bleed_into_transparent() {
    // Filtering at the edges then mixes in the neighbours' colours, not the key colour.
    // Pixels filled earlier in the pass keep alpha 0, so they pass no colour on.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Any nonzero alpha counts as opaque here, including partly transparent pixels.
            uint32_t& p = pixel(x, y);
            if (p >> 24) continue;
            // Neighbours are tried in the order left, right, up, down, and the first one with
            // alpha is used. A hole with no such neighbour keeps its colour.
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= m_width || ny[k] >= m_height) continue;
                uint32_t q = pixel(nx[k], ny[k]);
                if (q >> 24) {
                    p = q & 0xFFFFFF;
                    break;
                }
            }
        }
}

void CBitmap32::smooth_edges() {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Only pixels with alpha 0 soften their surroundings. The 3 × 3 window is clipped to
            // the bitmap.
            if (pixel(x, y) >> 24) continue;
            for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, m_height - 1); ++yy)
                for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, m_width - 1); ++xx) {
                    uint32_t& q = pixel(xx, yy);
                    // An opaque pixel next to several holes loses 32 for each. With two
                    // transparent neighbours, 255 drops to 191. Alpha below 32 is left as it is,
                    // so the subtraction cannot wrap.
                    if ((q >> 24) >= 32) q -= 32u << 24;
                }
        }
}

void CBitmap32::set_alpha_from(const CBitmap32& other) {
    // Only the overlapping rectangle is changed. Pixels outside it keep their alpha.
    int w = std::min(m_width, other.m_width), h = std::min(m_height, other.m_height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t o = other.pixel(x, y);
            // The integer mean of the other pixel's red, green and blue. For example, (90, 60, 30)
            // gives 60.
            uint32_t grey = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
            uint32_t& p = pixel(x, y);
            // Alpha can only be lowered. Colour bits are kept unchanged.
            p = (std::min(p >> 24, grey) << 24) | (p & 0xFFFFFF);
        }
}

void CBitmap32::resize(int width, int height) {
    if (!exists() || width <= 0 || height <= 0 || (width == m_width && height == m_height)) return;
    std::vector<uint32_t> next(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            next[size_t(y) * size_t(width) + size_t(x)] =
                pixel(int(int64_t(x) * m_width / width), int(int64_t(y) * m_height / height));
    m_pixels = std::move(next);
    m_width = width;
    m_height = height;
}

RBoundingBox CBitmap32::bounding_box() const {
    if (!exists()) return {0, 0, 0, 0};
    // Starts inverted so that the first pixel with alpha sets all four edges. If no pixel has
    // alpha, this starting box is returned as it is.
    RBoundingBox box{m_width - 1, m_height - 1, 0, 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (pixel(x, y) >> 24) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

std::vector<uint8_t> CBitmap32::to_bmp_file(int bits_per_pixel) const {
    std::vector<uint8_t> out;
    if (!exists()) return out;
    // Any value other than 24 writes 32 bits per pixel.
    int bytes_per_pixel = bits_per_pixel == 24 ? 3 : 4;
    // BMP rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits is 9 bytes,
    // padded to 12.
    uint32_t row_size = (uint32_t(m_width) * uint32_t(bytes_per_pixel) + 3) & ~3u;
    uint32_t image_size = row_size * uint32_t(m_height);
    out.reserve(54 + image_size);
    out.push_back('B');
    out.push_back('M');
    // The size of the whole file: the 14-byte file header plus the 40-byte info header (54), then
    // the pixels.
    write_u32(out, 54 + image_size);
    write_u32(out, 0);
    // The pixels start right after both headers.
    write_u32(out, 54);
    write_u32(out, 40); // BITMAPINFOHEADER
    write_u32(out, uint32_t(m_width));
    write_u32(out, uint32_t(m_height)); // positive: rows bottom-up
    write_u16(out, 1);
    write_u16(out, uint32_t(bytes_per_pixel * 8));
    write_u32(out, 0); // BI_RGB
    write_u32(out, image_size);
    write_u32(out, 2835); // 72 dpi
    write_u32(out, 2835);
    write_u32(out, 0);
    write_u32(out, 0);
    // Rows are written from the bottom up to match the positive height.
    for (int y = m_height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = pixel(x, y);
            for (int k = 0; k < bytes_per_pixel; ++k)
                out.push_back(uint8_t(p >> (8 * k)));
        }
        // Pads the row to row_size with zero bytes.
        out.resize(start + row_size, 0);
    }
    return out;
}

bool CBitmap32::save_bmp(const std::string& path, int bits_per_pixel) const {
    std::vector<uint8_t> bytes = to_bmp_file(bits_per_pixel);
    // False for an empty bitmap, and false when the stream failed to open or write.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
