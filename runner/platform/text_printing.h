#pragma once
// Printing a plain text. The text is laid out as a PDF document (text_pdf.h) and goes to the
// system's default printer through the print spooler's `lp` when there is one; without a
// printer, or when paper is not wanted (unattended runs), the document is kept as a file in the
// user's documents folder, as a print to a file would.
#include <string>
#include <string_view>

namespace platform {

struct PrintOutcome {
    std::string printer;  // the printer that took the job, "" when none did
    std::string pdf_file; // the file written instead of printing, "" when printed
    std::string error;    // why nothing was printed or written, "" when all went well
};

// The default printer's name, "" when there is none (or no print spooler).
std::string default_printer();

// Prints `text` under the job title `title`; `use_printer` false writes the file whatever
// printers there are. The file is "<title>.pdf", with " (2)", " (3)", ... before ".pdf" when
// that name is taken, so no earlier print is replaced.
PrintOutcome print_text(std::string_view text, std::string_view title, bool use_printer);

// The user's documents folder ($XDG_DOCUMENTS_DIR or its line in user-dirs.dirs) when it
// exists, else the home folder, else the current one.
std::string documents_folder();

} // namespace platform
