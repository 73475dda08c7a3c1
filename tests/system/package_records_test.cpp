// Package records as stored in the game data: what is written reads back, and damaged records
// fail cleanly instead of misreading or allocating without bound.
#include "runner/loading/stream.h"
#include "runner/resources/extension_packages.h"

#include <gtest/gtest.h>

namespace {

// One library file with bytes that include 0 and 255, one function whose argument 1 is text, a
// constant, and a second file of the no-data kind.
CExtensionPackage sample_package() {
    CExtensionPackage p;
    p.name = "pkg";
    p.folder_name = "temp12";
    CExtensionFile library;
    library.file_name = "lib.dll";
    library.kind = kExtensionLibrary;
    library.data = {1, 2, 3, 0, 255};
    CExtensionFunction f;
    f.name = "f";
    f.id = 4;
    f.argument_count = 2;
    f.argument_types[1] = kExtensionTypeString;
    library.functions.push_back(f);
    library.constants.push_back({"C", "1 + 2"});
    CExtensionFile none;
    none.file_name = "readme";
    none.kind = kExtensionNoData;
    p.files = {library, none};
    return p;
}

// Seeks back to 0 after writing, so the returned stream is ready to be read from the start.
CStream written(const CExtensionPackage& p) {
    CStream s;
    p.write(s, 77);
    s.seek(0);
    return s;
}

TEST(PackageRecords, ReadBackWhatWasWritten) {
    CStream s = written(sample_package());
    CExtensionPackage back;
    ASSERT_TRUE(back.read(s));
    // read must consume exactly what write produced, with no bytes left over.
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].data, (std::vector<uint8_t>{1, 2, 3, 0, 255}));
    EXPECT_TRUE(back.files[1].data.empty());
    EXPECT_EQ(back.files[0].functions[0].argument_types[1], kExtensionTypeString);
    EXPECT_EQ(back.files[0].constants[0].value, "1 + 2");
}

TEST(PackageRecords, DamageFailsTheRead) {
    CExtensionPackage bad_id = sample_package();
    // kExtensionIdLimit itself is refused, so valid ids lie below it.
    bad_id.files[0].functions[0].id = kExtensionIdLimit;
    CStream s = written(bad_id);
    CExtensionPackage back;
    EXPECT_FALSE(back.read(s)) << "an id beyond the limit";

    CStream version;
    // A stream holding only the integer 699 is refused, and the read returns false.
    version.write_int(699);
    version.seek(0);
    EXPECT_FALSE(back.read(version));

    CStream whole = written(sample_package());
    std::vector<uint8_t> bytes = whole.bytes();
    // Cutting off the last three bytes makes the stream throw StreamError; read does not return
    // false here.
    bytes.resize(bytes.size() - 3);
    CStream cut(bytes);
    EXPECT_THROW(back.read(cut), StreamError);
}

TEST(PackageRecords, NormaliseAppliesTheLoadingRules) {
    CExtensionPackage p = sample_package();
    CExtensionFunction& f = p.files[0].functions[0];
    f.name = "  f ";
    // With six arguments every type ends as real, as pkg_six shows in the game test; a zero result
    // type ends as real, the name is trimmed, and an empty external name takes the name.
    f.argument_count = 6;
    f.result_type = 0;
    p.normalise();
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.external_name, "f");
    EXPECT_EQ(f.argument_types[1], kExtensionTypeReal);
    EXPECT_EQ(f.result_type, kExtensionTypeReal);
}

} // namespace
