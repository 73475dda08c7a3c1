#pragma once
// CSprite: an animated image. A list of equally sized sub-images with an origin, a bounding box
// for collisions and, when precise checking is on, one collision mask per sub-image.
// Reading a sprite never touches the graphics device: the textures are made when the graphics
// are prepared, or on first use.
#include "runner/graphics/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

class CStream;

constexpr int32_t kSpriteVersion = 542;

enum class BBoxMode : int32_t { automatic = 0, full_image = 1, manual = 2 };

// The pixels of one sub-image that count for collisions, indexed [x][y]. A mask is as large as
// the bitmap it was built from; pixels outside it do not count.
class CMask {
  public:
    CMask() = default;
    explicit CMask(const CBitmap32& image);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height &&
               m_bits[size_t(x) * size_t(m_height) + size_t(y)];
    }

  private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_bits; // column by column, so [x][y] is x * height + y
};

class CSprite {
  public:
    CSprite() = default;
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // The stored record from its version word on. false when the version is not 542 or the
    // sub-image count cannot be right; a read past the end throws StreamError.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Loads the sprite from an image file: a GIF gives one sub-image per frame; any other
    // picture is cut into `count` sub-images side by side (1 when count ≤ 0). keep_alpha keeps
    // the picture's own alpha channel instead of the colour key. A file that cannot be read
    // leaves the sprite as it was and gives false.
    bool load_from_file(const std::string& path, int count, bool precise, bool transparent,
                        bool smooth, bool preload, int xorigin, int yorigin, bool keep_alpha);
    // One sub-image from a picture (the screen, a surface): the sprite takes the picture's size,
    // mode 0; textures, box and masks are made.
    void create_from_image(CBitmap32 image, bool precise, bool transparent, bool smooth,
                           bool preload, int xorigin, int yorigin);
    // Appends a sub-image resized to the sprite's size (a sprite without sub-images takes the
    // image's size); textures, box and masks are remade.
    void add_image(CBitmap32 image);
    // Becomes a copy of source (which may be this sprite).
    void assign(const CSprite& source);
    // Empties the sprite back to its defaults, freeing textures and masks.
    void reset();

    // Bounding box by the mode; masks by precise and transparent.
    void compute_bbox();
    void build_masks();
    void free_masks();
    // Textures of every sub-image, made anew; freed.
    void make_textures();
    void free_textures();

    // Texture of sub-image i taken modulo the count (made non-negative); -1 without sub-images.
    // Makes the textures first when the images changed since they were last made.
    int texture(int subimage);

    void set_bbox_mode(int mode);
    void set_precise(bool precise);
    // Every sub-image takes its alpha from the grey levels of source's sub-image i mod count.
    void set_alpha_from(const CSprite& source);

    int m_bbox_mode = 0;
    int m_bbox_left = 0, m_bbox_top = 0, m_bbox_right = 0, m_bbox_bottom = 0;
    int m_width = 1, m_height = 1;
    int m_xorigin = 0, m_yorigin = 0;
    bool m_precise = true;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    std::vector<CBitmap32> m_images;
    std::vector<CMask> m_masks; // empty unless built
    bool m_mask_present = false;

    int count() const { return int(m_images.size()); }

  private:
    std::vector<int> m_textures; // one per sub-image once made, -1 when that one failed
    bool m_textures_made = false;
};

// Sub-image index i of a sprite with count images, wrapped into [0, count).
inline int wrap_subimage(int i, int count) {
    int r = i % count;
    return r < 0 ? r + count : r;
}

// The frames of a GIF file as they appear one after another: each frame is drawn over the
// canvas left by the previous one (kept only after a frame whose disposal method is 1, else a
// fresh canvas of the key colour 0x008040). Pixels are opaque 0xAARRGGBB; empty on failure.
std::vector<CBitmap32> gif_frames(const std::vector<uint8_t>& file);
