#pragma once
// Plain text laid out on pages and written as a PDF document: what printing falls back to when
// there is no printer. The text is set in the fixed-width Courier that every PDF reader has,
// so nothing is embedded; long lines wrap, and a page holds as many lines as fit.
#include <string>
#include <string_view>

namespace platform {

// A4 in points, with the same margin on every side.
struct PdfPage {
    double width = 595, height = 842;
    double margin = 24;
    double font_size = 9, line_height = 11;
};

// The document: `title` in its information, the text's lines ("\n" or "\r\n" end them) on as
// many pages as they need (at least one). Tabs become blanks and other control bytes are left
// out; bytes above 127 are taken as Windows Latin-1.
std::string text_pdf(std::string_view text, std::string_view title, const PdfPage& page = {});

} // namespace platform
