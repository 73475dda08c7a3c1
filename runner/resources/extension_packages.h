#pragma once
// Extension packages: records that add functions and constants to the language. A function
// lives in an outside library carried in the package or in a script file of the language
// carried in it; constants are name and value texts. This unit holds the records as stored in
// the game data, writes the package files into the temp folder and splits script files into
// their sections; binding and calling the functions is the business of the system folder
// (runner/system/extension_functions.h), which needs the outside-call table and the compiler.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

constexpr int32_t kExtensionRecordVersion = 700;
constexpr int kExtensionArgumentSlots = 17;
// Function ids index a table of bindings: an id at or above this (or below 0) is damage, which
// must not make that table gigabytes long.
constexpr int32_t kExtensionIdLimit = 1 << 20;

// Kinds of package file.
constexpr int32_t kExtensionLibrary = 1;
constexpr int32_t kExtensionScript = 2;
constexpr int32_t kExtensionNoData = 3;
constexpr int32_t kExtensionOther = 4;
// Argument and result types, and the calling convention that means "the caller removes".
constexpr int32_t kExtensionTypeString = 1;
constexpr int32_t kExtensionTypeReal = 2;
constexpr int32_t kExtensionCdecl = 12;

struct CExtensionFunction {
    std::string name;          // as used in game code
    std::string external_name; // in the library, or the section name in the script file
    int32_t convention = kExtensionCdecl;
    int32_t id = 0; // unique over all packages
    int32_t argument_count = 0;
    std::array<int32_t, kExtensionArgumentSlots> argument_types{};
    int32_t result_type = kExtensionTypeReal;
    std::string code; // a script-file function's section, until compiled
};

struct CExtensionConstant {
    std::string name;
    std::string value; // an expression of the language
};

struct CExtensionFile {
    std::string file_name;
    int32_t kind = kExtensionNoData;
    std::string init_function;
    std::string final_function;
    std::vector<CExtensionFunction> functions;
    std::vector<CExtensionConstant> constants;
    std::vector<uint8_t> data; // the file's bytes; none for kind 3
};

struct CExtensionPackage {
    std::string name;
    std::string folder_name; // in the temp folder
    std::vector<CExtensionFile> files;

    // Reads the record with its file data block; false for a wrong version.
    bool read(CStream& stream);
    // Writes the record; seed scrambles the file data block.
    void write(CStream& stream, int32_t seed) const;
    // What loading makes of the records before use: names trimmed of spaces, an empty external
    // name becomes the name, more than 4 arguments are all reals, result types outside 1..2
    // are reals.
    void normalise();
    // The package's folder in the temp folder: temp folder + "/" + the folder name's last part.
    std::string folder() const;
    // Writes the library and other files into folder() and gives the functions of script files
    // their sections. A file name keeps only its last part, so no name places a file outside
    // the folder.
    void write_files();
};

// The sections of a script file: code of every function of file whose external name is a
// section name; the others get none.
void split_script_file(CExtensionFile& file);

// --- the list, in stream order ---
std::vector<CExtensionPackage>& extension_packages();
// The list as stored in the game data: version 700, count, packages.
bool read_extension_packages(CStream& stream);
void write_extension_packages(CStream& stream);
// Installs the reader of the package load step: it reads the list and writes the files.
void install_extension_package_loader();
