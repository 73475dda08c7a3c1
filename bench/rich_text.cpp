// Reading a large game-information text: the rich-text reader (styles, colour table, escapes,
// paragraphs) timed against the floor, a bare pass that only drops control words and braces and
// keeps the characters; then the line layout of the result at a fixed character width. Prints
// ms per document of each and the reader's ratio to the floor.
//   bench_rich_text [paragraphs] [rounds]
#include "runner/dialogs/rich_text.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string make_document(int paragraphs) {
    std::string doc = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
                      "{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\n";
    for (int i = 0; i < paragraphs; ++i) {
        doc += i % 3 == 0 ? "\\pard\\qc" : "\\pard\\qj";
        doc += "\\f0\\fs24 Level " + std::to_string(i) +
               ": {\\b collect} the {\\i keys} and {\\ul avoid} the "
               "\\cf1 red\\cf0  guards; press \\cf2 F1\\cf0  for caf\\'e9 help \\u8364? "
               "whenever you are stuck in the maze of twisty little passages.\\par\n";
    }
    return doc + "}";
}

// The floor: the characters of the document without its control words and groups' braces.
size_t bare_pass(const std::string& doc) {
    size_t kept = 0;
    for (size_t i = 0; i < doc.size(); ++i) {
        const char c = doc[i];
        if (c == '{' || c == '}' || c == '\n') continue;
        if (c == '\\') {
            ++i;
            while (i < doc.size() && std::isalnum(static_cast<unsigned char>(doc[i])))
                ++i;
            continue;
        }
        ++kept;
    }
    return kept;
}

float fixed_width(std::string_view text, const RTextStyle& style) {
    return float(text.size()) * float(style.size) * 0.6f;
}

} // namespace

int main(int argc, char** argv) {
    const int paragraphs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    const std::string doc = make_document(paragraphs);

    size_t sink = 0;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        sink += read_rich_text(doc).paragraphs.size();
    const double reader = seconds_since(start) / rounds;

    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        sink += bare_pass(doc);
    const double floor = seconds_since(start) / rounds;

    const RRichText text = read_rich_text(doc);
    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        sink += lay_out_rich_text(text, 560, fixed_width).pieces.size();
    const double layout = seconds_since(start) / rounds;

    std::printf("rich text: %d paragraphs, %zu bytes, %d rounds (%zu)\n", paragraphs, doc.size(),
                rounds, sink % 10);
    std::printf("  read:   reader %.3f ms, bare pass %.3f ms, ratio %.2f\n", reader * 1000,
                floor * 1000, reader / floor);
    std::printf("  layout: %.3f ms for a 560-pixel width\n", layout * 1000);
    return 0;
}
