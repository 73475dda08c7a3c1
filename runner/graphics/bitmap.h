#pragma once
// CBitmap32: a 32-bit image in memory (0xAARRGGBB words, top row first) from which textures
// are made. Images arrive from the game data, from image files and from drawing operations.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CStream;

// Version number of the stored form in the game data.
constexpr int32_t kBitmap32Version = 540;

struct RBoundingBox {
    int left, top, right, bottom;
};

class CBitmap32 {
  public:
    CBitmap32() = default; // empty
    // A bitmap of the given size with every word 0 (w and h must be > 0).
    CBitmap32(int width, int height);

    // The stored form: version (must be 540, else empty and nothing more is read), exists,
    // then width, height and the compressed pixels. Throws StreamError on damaged data.
    static CBitmap32 read(CStream& stream);
    void write(CStream& stream) const;

    // Every pixel the colour (0xBBGGRR) with alpha 255; sizes raised to at least 1.
    static CBitmap32 solid(int width, int height, int32_t color);
    // Gradients of kinds 0 to 5 (horizontal, vertical, rectangle, ellipse, double horizontal,
    // double vertical); other kinds give black. Alpha 255.
    static CBitmap32 gradient(int width, int height, int32_t color1, int32_t color2, int kind);
    // From 0xAARRGGBB pixels: with keep_alpha their alpha stays; otherwise the image is laid
    // over a background (the key colour 0x008040 when transparent, else black) and made opaque.
    // Then, when transparent, the lower-left pixel's colour becomes transparent, and when also
    // smooth, the edges are softened.
    static CBitmap32 from_pixels(int width, int height, const uint32_t* pixels, bool transparent,
                                 bool smooth, bool keep_alpha);
    // An image file (BMP, PNG, JPEG, GIF: its first frame) in memory or on disk; empty when
    // it cannot be read or decoded.
    static CBitmap32 from_image(std::span<const uint8_t> file, bool transparent, bool smooth,
                                bool keep_alpha);
    static CBitmap32 from_file(const std::string& path, bool transparent, bool smooth,
                               bool keep_alpha);

    // The w × h pixels at (x, y); empty when the rectangle does not lie inside.
    CBitmap32 part(int x, int y, int width, int height) const;

    bool exists() const { return m_width > 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const uint32_t* pixels() const { return m_pixels.data(); }
    uint32_t* pixels() { return m_pixels.data(); }
    uint32_t pixel(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t& pixel(int x, int y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

    // Pixels of the lower-left pixel's colour become transparent; colours bleed into them.
    void make_transparent();
    // Every transparent pixel takes 32 of the alpha of each neighbour that has at least 32.
    void smooth_edges();
    // Alpha becomes min(own alpha, grey level of the other bitmap) over the overlap.
    void set_alpha_from(const CBitmap32& other);
    // Nearest-neighbour resize; nothing when empty or the size is unchanged.
    void resize(int width, int height);
    // Box of the pixels with alpha not 0; (0, 0, 0, 0) when empty.
    RBoundingBox bounding_box() const;

    // A Windows bitmap file of the pixels: 32 bits per pixel with alpha, or 24 without.
    std::vector<uint8_t> to_bmp_file(int bits_per_pixel = 32) const;
    bool save_bmp(const std::string& path, int bits_per_pixel = 32) const;

  private:
    void bleed_into_transparent();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// 0xBBGGRR colour of the language with an alpha byte as a 0xAARRGGBB word.
inline uint32_t argb_from_bgr(int32_t color, uint32_t alpha) {
    uint32_t c = uint32_t(color);
    return (alpha << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The 0xBBGGRR colour of a 0xAARRGGBB word (alpha dropped).
inline int32_t bgr_from_argb(uint32_t argb) {
    return int32_t(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
}
