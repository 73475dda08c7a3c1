#pragma once
// Rich text drawn on a form: a scrolling area inside the current ImGui window that lays the
// text out for its width (again only when the width changes) and draws it with the forms' face.
#include "runner/dialogs/rich_text.h"
#include "runner/platform/ui_imgui.h"

class RichTextView {
  public:
    void set_text(RRichText text);
    // A scrolling area of `size` at the window's cursor, filled with background (0xBBGGRR).
    void draw(const char* id, ImVec2 size, int32_t background);

  private:
    RRichText m_text;
    RTextLayout m_layout;
    float m_width = -1;
};

// A game colour (0xBBGGRR) as an opaque ImGui colour.
ImU32 form_colour(int32_t bgr);
