// The update flow's rules: version words, the package source, the object
// paths fetched and the updater's name and command line.
#include "services/UpdateRules.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kClientHigh = 65536;  // 1.0
constexpr uint32_t kClientLow = 0;       // .0.0

struct VersionCase {
    const char* what;
    int32_t major;
    int32_t minor;
    bool outOfDate;
};

TEST(UpdateRules, ComparesVersionWordsAsUnsignedNumbers) {
    const VersionCase cases[] = {
        {"1.2.3.4 is newer", 65538, 196612, true},
        {"the same version", 65536, 0, false},
        {"1.0.0.1 is newer", 65536, 1, true},
        {"an older major word wins over a larger minor", 65535, 0x7FFFFFFF, false},
        {"nothing announced (0, 0)", 0, 0, false},
        {"-1 compares as 4294967295", -1, 0, true},
        {"a negative minor with the same major", 65536, -1, true},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(UpdateRules::IsOutOfDate(kClientHigh, kClientLow, c.major, c.minor), c.outOfDate)
            << c.what;
    }
}

// The table agrees with r * count / 32768 rounded down, for r from 0 to 32767. 10922 * 3 = 32766
// gives 0, 10923 * 3 = 32769 gives 1, and 32767 never reaches count.
TEST(UpdateRules, PicksTheSourceByTheDrawScaledToTheItems) {
    const struct {
        int r;
        size_t count;
        size_t index;
    } cases[] = {
        {0, 1, 0},     {32767, 1, 0}, {41, 3, 0},    {16383, 2, 0}, {16384, 2, 1}, {32767, 2, 1},
        {32766, 3, 2}, {10922, 3, 0}, {10923, 3, 1}, {41, 800, 1},  {41, 799, 0},  {32767, 5, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateRules::PickSource(c.r, c.count), c.index) << c.r << " of " << c.count;
    }
}

// Manifest paths glue the second and third fields as they are, adding no slash and escaping
// nothing. Package paths escape the file name: a space becomes +, each UTF-8 byte of a non-ASCII
// name becomes %XX in upper case, and - . _ are kept.
TEST(UpdateRules, ObjectPathsJoinPathAndFileWithoutASeparator) {
    EXPECT_EQ(UpdateRules::ManifestObjectPath({u"h", u"/a/b", u"update.xml", u""}),
              u"/a/bupdate.xml");
    EXPECT_EQ(UpdateRules::ManifestObjectPath({u"h", u"/u/", u"a b.xml", u""}), u"/u/a b.xml");

    const struct {
        const char16_t* file;
        const char16_t* requested;
    } packages[] = {
        {u"my setup.exe", u"/p/my+setup.exe"},
        {u"Ashgrove-1.0_2.exe", u"/p/Ashgrove-1.0_2.exe"},
        {u"更新.exe", u"/p/%E6%9B%B4%E6%96%B0.exe"},
        {u"", u"/p/"},
    };
    for (const auto& c : packages) {
        EXPECT_EQ(UpdateRules::PackageObjectPath({u"h", u"/p/", c.file, u""}), c.requested);
    }
}

// Only the package's name after its last backslash is kept, or the whole string if there is none.
// A backslash and update are appended to the directory as given, so a directory ending in a
// backslash gives two in a row.
TEST(UpdateRules, TheUpdaterIsTheTemporaryCopyNamedAfterThePackage) {
    const struct {
        const char16_t* package;
        const char16_t* updater;
    } cases[] = {
        {u"C:\\t\\pkg.exe", u"C:\\tmp\\\\updatepkg.exe"},
        {u"C:\\t\\my setup.1.exe", u"C:\\tmp\\\\updatemy setup.1.exe"},
        {u"C:\\t\\noext", u"C:\\tmp\\\\updatenoext"},
        {u"pkg.exe", u"C:\\tmp\\\\updatepkg.exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateRules::UpdaterPath(u"C:\\tmp\\", c.package), c.updater) << c.package;
    }
}

TEST(UpdateRules, TheCommandLineStartsWithABlankAndQuotesBothPaths) {
    EXPECT_EQ(UpdateRules::UpdaterCommandLine(1234, u"C:\\t\\pkg.exe", u"C:\\c\\client.exe"),
              u" -u -p1234 \"C:\\t\\pkg.exe\" \"C:\\c\\client.exe\"");
    const std::u16string longPath(20000, u'x');
    // A path longer than the limit is not kept whole: the command line is cut to 16383 characters.
    EXPECT_EQ(UpdateRules::UpdaterCommandLine(1, longPath, u"e").size(), 16383u);
}
TEST(UpdateRules, DigestsAndSignaturesAreReadAsHexOfTheirExactLength) {
    EXPECT_TRUE(UpdateRules::IsHexDigest(std::string(64, 'f')));
    EXPECT_TRUE(UpdateRules::IsHexDigest(std::string(32, 'A') + std::string(32, '0')));
    EXPECT_FALSE(UpdateRules::IsHexDigest(std::string(63, 'f')));
    EXPECT_FALSE(UpdateRules::IsHexDigest(std::string(65, 'f')));
    EXPECT_FALSE(UpdateRules::IsHexDigest(std::string(63, 'f') + "g"));
    EXPECT_FALSE(UpdateRules::IsHexDigest(""));

    // HexBytes wants exactly two hex digits per requested byte, in either case. A short, long or
    // non-hex string yields nothing.
    EXPECT_EQ(UpdateRules::HexBytes("00Ff7a", 3), std::vector<uint8_t>({0x00, 0xFF, 0x7A}));
    EXPECT_FALSE(UpdateRules::HexBytes("00ff7", 3).has_value());
    EXPECT_FALSE(UpdateRules::HexBytes("00ff7a00", 3).has_value());
    EXPECT_FALSE(UpdateRules::HexBytes("0 ff7a", 3).has_value());
    const uint8_t bytes[] = {0x00, 0xAB, 0x10};
    EXPECT_EQ(UpdateRules::LowerHex(bytes, 3), "00ab10");
}

TEST(UpdateRules, TheSignedTextBindsTheVersionToTheDigest) {
    // The digest is written in lower case whatever case it arrives in, so 64 'A's sign as 64 'a's.
    const std::string digest(64, 'A');
    // The tools' signing script writes these very bytes.
    EXPECT_EQ(UpdateRules::SignedText(65538, 196612, digest),
              "ashgrove-update\nmajor=65538\nminor=196612\nsha256=" + std::string(64, 'a') + "\n");
    // Here the version is printed signed, -1 as -1, although IsOutOfDate compares it unsigned. The
    // first 33 characters cover the header and both version lines.
    EXPECT_EQ(UpdateRules::SignedText(-1, 0, digest).substr(0, 33),
              "ashgrove-update\nmajor=-1\nminor=0\n");
    // Another version or digest is another text, so its signature differs.
    EXPECT_NE(UpdateRules::SignedText(65538, 1, digest), UpdateRules::SignedText(65538, 2, digest));
    EXPECT_NE(UpdateRules::SignedText(1, 1, digest),
              UpdateRules::SignedText(1, 1, std::string(64, 'b')));
}
}  // namespace
