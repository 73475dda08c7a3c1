#include "runner/platform/text_pdf.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Courier's glyphs are 0.6 of the font size wide.
constexpr double kCourierAdvance = 0.6;

std::vector<std::string> page_lines(std::string_view text, size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            flush();
            continue;
        }
        if (c < 32 && c != '\t') continue;
        // A line as wide as the page goes on on the next line; its own line end adds none.
        if (line.size() == columns) flush();
        line += c == '\t' ? ' ' : ch;
    }
    if (!line.empty()) flush();
    return lines;
}

// A PDF string: the bytes, with "\", "(" and ")" escaped and bytes above 126 in octal.
std::string pdf_string(std::string_view text) {
    std::string out = "(";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += ch;
        } else if (c > 126) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += ch;
        }
    }
    return out + ")";
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The drawing of one page: the lines from the top margin down.
std::string page_content(const std::vector<std::string>& lines, size_t first, size_t count,
                         const PdfPage& page) {
    std::string s = "BT /F1 " + number(page.font_size) + " Tf " + number(page.line_height) +
                    " TL " + number(page.margin) + " " +
                    number(page.height - page.margin - page.font_size) + " Td\n";
    for (size_t i = first; i < first + count; ++i)
        s += pdf_string(lines[i]) + " Tj T*\n";
    return s + "ET\n";
}

// Objects are numbered from 1 in the order they are added; the table of their offsets ends the
// file.
class PdfWriter {
  public:
    int add(const std::string& body) {
        m_offsets.push_back(m_out.size());
        m_out += std::to_string(m_offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
        return int(m_offsets.size());
    }
    std::string finish(int root, int info) {
        const size_t table = m_out.size();
        m_out += "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t offset : m_offsets) {
            char entry[24];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            m_out += entry;
        }
        m_out += "trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " +
                 std::to_string(root) + " 0 R /Info " + std::to_string(info) +
                 " 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
        return m_out;
    }

  private:
    std::string m_out = "%PDF-1.4\n";
    std::vector<size_t> m_offsets;
};

} // namespace

std::string text_pdf(std::string_view text, std::string_view title, const PdfPage& page) {
    const double usable_width = page.width - 2 * page.margin;
    const size_t columns = size_t(std::max(1.0, usable_width / (kCourierAdvance * page.font_size)));
    const size_t rows = size_t(std::max(1.0, (page.height - 2 * page.margin) / page.line_height));
    const std::vector<std::string> lines = page_lines(text, columns);
    const size_t pages = std::max<size_t>(1, (lines.size() + rows - 1) / rows);

    // Fixed numbers: 1 catalogue, 2 page tree, 3 font, 4 information; then per page its
    // contents and the page itself.
    PdfWriter pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t p = 0; p < pages; ++p)
        kids += std::to_string(6 + 2 * p) + " 0 R ";
    pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
            " /MediaBox [0 0 " + number(page.width) + " " + number(page.height) + "] >>");
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    pdf.add("<< /Title " + pdf_string(title) + " /Producer (runner) >>");
    for (size_t p = 0; p < pages; ++p) {
        const size_t first = p * rows;
        const std::string content = page_content(
            lines, first, std::min(rows, lines.size() - std::min(first, lines.size())), page);
        pdf.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                "endstream");
        pdf.add("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                std::to_string(5 + 2 * p) + " 0 R >>");
    }
    return pdf.finish(1, 4);
}

} // namespace platform
