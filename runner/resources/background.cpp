/*
 * Loads, saves and edits a background image and keeps its texture in step with it. m_texture_made
 * records whether the texture reflects the current image. read clears it, so the texture is made
 * later by texture() or by the prepare step, while set_image, assign and set_alpha_from rebuild it
 * at once. reset and free_texture release the old texture before the image changes.
 */
#include "runner/resources/background.h"

#include "runner/graphics/textures.h"
#include "runner/loading/stream.h"

bool CBackground::read(CStream& s) {
    if (s.read_int() != kBackgroundVersion) return false;
    m_width = s.read_int();
    m_height = s.read_int();
    m_transparent = s.read_bool();
    m_smooth = s.read_bool();
    m_preload = s.read_bool();
    // A flag says whether an image follows.
    m_image = s.read_bool() ? CBitmap32::read(s) : CBitmap32();
    m_texture = -1;
    m_texture_made = false;
    return true;
}

void CBackground::write(CStream& s) const {
    s.write_int(kBackgroundVersion);
    s.write_int(m_width);
    s.write_int(m_height);
    s.write_bool(m_transparent);
    s.write_bool(m_smooth);
    s.write_bool(m_preload);
    s.write_bool(m_image.exists());
    if (m_image.exists()) m_image.write(s);
}

// With keep_alpha the transparent and smooth flags are not used for decoding, but set_image still
// stores them.
bool CBackground::load_from_file(const std::string& path, bool transparent, bool smooth,
                                 bool preload, bool keep_alpha) {
    CBitmap32 image = keep_alpha ? CBitmap32::from_file(path, false, false, true)
                                 : CBitmap32::from_file(path, transparent, smooth, false);
    if (!image.exists()) return false;
    set_image(std::move(image), transparent, smooth, preload);
    return true;
}

void CBackground::set_image(CBitmap32 image, bool transparent, bool smooth, bool preload) {
    // Frees the old texture before the new image replaces the old one.
    reset();
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_width = image.width();
    m_height = image.height();
    m_image = std::move(image);
    make_texture();
}

void CBackground::assign(const CBackground& source) {
    // Without this check, reset would clear the image before it is copied.
    if (&source == this) return;
    reset();
    m_width = source.m_width;
    m_height = source.m_height;
    m_transparent = source.m_transparent;
    m_smooth = source.m_smooth;
    m_preload = source.m_preload;
    m_image = source.m_image;
    make_texture();
}

void CBackground::reset() {
    free_texture();
    m_image = CBitmap32();
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
}

void CBackground::make_texture() {
    free_texture();
    // The GL driver keeps textures resident by itself, so preload needs no call of its own.
    m_texture = texture_from_bitmap(m_image);
    // Set even when no texture came out, so texture() does not retry for the same image.
    m_texture_made = true;
}

void CBackground::free_texture() {
    if (m_texture >= 0) texture_free(m_texture);
    m_texture = -1;
    m_texture_made = false;
}

int CBackground::texture() {
    if (!m_texture_made && m_image.exists()) make_texture();
    return m_texture;
}

void CBackground::set_alpha_from(const CBackground& source) {
    // The copy is taken first because source may be this background.
    const CBitmap32 alpha = source.m_image; // source may be this background
    m_image.set_alpha_from(alpha);
    make_texture();
}
