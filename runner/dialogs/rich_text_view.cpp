/*
 * Draws a laid-out rich text in a padded ImGui child area. set_text stores the document and clears
 * the layout and cached width. draw lays the text out again only when the area's width changes,
 * then draws each piece relative to the cursor.
 */
#include "runner/dialogs/rich_text_view.h"

#include "runner/dialogs/form_text.h"

namespace {

constexpr float kPadding = 8; // between the area's edge and the text

float font_pixels(const RTextStyle& style) {
    return float(style.size) * kPixelsPerPoint;
}

// Bold text is the face drawn twice one pixel apart, so it is one pixel wider.
float measure(std::string_view text, const RTextStyle& style) {
    // The wrap width of 1e9 keeps ImGui from wrapping, so the result is the width of one line.
    const float width =
        ImGui::GetFont()
            ->CalcTextSizeA(font_pixels(style), 1e9f, 0, text.data(), text.data() + text.size())
            .x;
    return width + (style.bold ? 1 : 0);
}

void draw_piece(const RPlacedText& piece, std::string_view text, ImVec2 origin) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float pixels = font_pixels(piece.style);
    // Pieces of one line share its bottom.
    const ImVec2 at(origin.x + piece.x, origin.y + piece.y + piece.line_height - pixels);
    const ImU32 c = form_colour(piece.style.color);
    draw_form_text(draw, pixels, at, c, text, {piece.style.bold, piece.style.italic});
    if (piece.style.underline)
        draw->AddLine({at.x, at.y + pixels}, {at.x + piece.width, at.y + pixels}, c);
}

} // namespace

ImU32 form_colour(int32_t bgr) {
    // Colours are stored as 0xBBGGRR, so the low byte is red: 0x0000FF gives opaque red.
    return IM_COL32(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, 255);
}

void RichTextView::set_text(RRichText text) {
    m_text = std::move(text);
    m_layout = {};
    // The -1 makes the next draw lay the new text out at the area's width.
    m_width = -1;
}

void RichTextView::draw(const char* id, ImVec2 size, int32_t background) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, form_colour(background));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadding, kPadding));
    ImGui::BeginChild(id, size, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    const float width = ImGui::GetContentRegionAvail().x;
    if (width != m_width) {
        m_layout = lay_out_rich_text(m_text, width, measure);
        m_width = width;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (const RPlacedText& piece : m_layout.pieces)
        draw_piece(piece, m_text.text_of(piece.bytes), origin);
    // Reserves the layout's full height, so the child area can scroll to the last line.
    ImGui::Dummy(ImVec2(width, m_layout.height));
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}
