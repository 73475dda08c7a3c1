// Feeds arbitrary bytes to the rich-text reader and lays the result out. Whatever the damage,
// every run and paragraph must lie inside the document's arrays, and the layout's pieces inside
// the characters.
#include "runner/dialogs/rich_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

float width_of(std::string_view text, const RTextStyle& style) {
    return float(text.size()) * float(style.size) * 0.5f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const RRichText text = read_rich_text(document);
    check(text.characters.size() <= 3 * document.size()); // UTF-8 of the code page's bytes
    uint32_t next_run = 0;
    for (const RParagraph& paragraph : text.paragraphs) {
        check(paragraph.first_run == next_run && paragraph.end_run >= paragraph.first_run);
        next_run = paragraph.end_run;
    }
    check(next_run == text.runs.size());
    for (const RTextRun& run : text.runs)
        check(run.bytes.begin <= run.bytes.end && run.bytes.end <= text.characters.size());
    const RTextLayout layout = lay_out_rich_text(text, 200, width_of);
    for (const RPlacedText& piece : layout.pieces)
        check(piece.bytes.begin < piece.bytes.end && piece.bytes.end <= text.characters.size());
    return 0;
}
