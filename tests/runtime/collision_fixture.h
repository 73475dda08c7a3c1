#pragma once
// Collision tests build sprites from pictures drawn in text: '#' marks a pixel that counts for
// collisions, '.' one that does not.
#include "runner/runtime/collision.h"
#include "tests/runtime/event_fixture.h"

#include <string>
#include <vector>

namespace runtime_test {

class CollisionWorld : public World {
  protected:
    // A precise sprite with one sub-image per picture, its box around the set pixels.
    int add_mask_frames(const std::vector<std::vector<std::string>>& pictures, int ox = 0,
                        int oy = 0) {
        auto s = std::make_unique<CSprite>();
        s->m_height = int(pictures[0].size());
        s->m_width = int(pictures[0][0].size());
        s->m_xorigin = ox, s->m_yorigin = oy;
        s->m_bbox_left = s->m_width, s->m_bbox_top = s->m_height;
        for (const auto& rows : pictures) {
            CBitmap32 image(s->m_width, s->m_height);
            for (int y = 0; y < s->m_height; ++y)
                for (int x = 0; x < s->m_width; ++x)
                    if (rows[size_t(y)][size_t(x)] == '#') {
                        image.pixel(x, y) = 0xFF000000u;
                        s->m_bbox_left = std::min(s->m_bbox_left, x),
                        s->m_bbox_right = std::max(s->m_bbox_right, x);
                        s->m_bbox_top = std::min(s->m_bbox_top, y),
                        s->m_bbox_bottom = std::max(s->m_bbox_bottom, y);
                    }
            s->m_masks.emplace_back(image);
            s->m_images.push_back(std::move(image));
        }
        s->m_mask_present = true;
        return sprites().append(std::move(s), "mask");
    }
    int add_mask_sprite(const std::vector<std::string>& picture, int ox = 0, int oy = 0) {
        return add_mask_frames({picture}, ox, oy);
    }
    // An object drawn with the sprite, optionally solid.
    int add_sprite_object(int sprite, bool solid = false, int parent = -1) {
        int o = add_object(parent);
        object_get(o)->m_sprite = sprite;
        object_get(o)->m_solid = solid;
        return o;
    }
};

} // namespace runtime_test
