#pragma once
// CBackground: a single image for room background layers and tiles, drawable from code.
// Reading a background never touches the graphics device: its texture is made when the
// graphics are prepared, or on first use.
#include "runner/graphics/bitmap.h"

#include <cstdint>
#include <string>

class CStream;

constexpr int32_t kBackgroundVersion = 543;

class CBackground {
  public:
    CBackground() = default;
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // The stored record from its version word on; false when the version is not 543.
    // A read past the end throws StreamError.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Loads the image file; false (the background unchanged) when it cannot be read as a
    // picture. keep_alpha keeps the picture's alpha instead of the colour key and smoothing.
    bool load_from_file(const std::string& path, bool transparent, bool smooth, bool preload,
                        bool keep_alpha);
    // Takes the image and the flags; the texture is made.
    void set_image(CBitmap32 image, bool transparent, bool smooth, bool preload);
    // Becomes a copy of source (which may be this background).
    void assign(const CBackground& source);
    // Back to the defaults, freeing the texture.
    void reset();

    void make_texture();
    void free_texture();
    // The texture index, made first when the image changed since; -1 without an image.
    int texture();
    // The image takes its alpha from the grey levels of source's image.
    void set_alpha_from(const CBackground& source);

    int m_width = 0, m_height = 0;
    CBitmap32 m_image; // empty when there is none
    bool m_transparent = false;
    bool m_smooth = false;
    bool m_preload = false;

  private:
    int m_texture = -1;
    bool m_texture_made = false;
};
