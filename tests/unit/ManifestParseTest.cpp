/*
 * Checks how LayoutConfig::ParseManifest reads an XML manifest file into the major and minor
 * version fields and appends entries to manifestItems. Each parameterised case writes its bytes to
 * a temporary file through ManifestFileTest::Write. It then parses that file into a Prefilled
 * model and compares every field with the case, so fields a manifest leaves alone must still hold
 * 5, 6 and the one old item. TearDown removes every file Write made. Further tests cover
 * unreadable paths, the one-mebibyte size limit, repeated parsing, the per-item sha256 and
 * signature fields, and ParseManifestText, which takes the bytes directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "layout/LayoutConfig.h"
#include "text/TextCodec.h"

namespace {

using Items = std::vector<std::tuple<std::u16string, std::u16string, std::u16string>>;

// Reduces each entry to host, path and file so whole lists compare with one EXPECT_EQ; the sha256
// and signature fields are left out here and checked by their own test.
Items ItemsOf(const LayoutConfig& config) {
    Items items;
    for (const UpdateServer& s : config.manifestItems) items.emplace_back(s.host, s.path, s.file);
    return items;
}

// The item Prefilled puts first; every expected list in the cases starts with it, because parsing
// appends to manifestItems rather than replacing it.
const std::tuple<std::u16string, std::u16string, std::u16string> kOldItem{u"old", u"/", u"f"};

// A model that already holds values, so a case shows what it changes and what
// it leaves alone.
LayoutConfig Prefilled() {
    LayoutConfig config;
    config.major = 5;
    config.minor = 6;
    config.manifestItems.push_back({u"old", u"/", u"f"});
    return config;
}

// Asserts the exact Prefilled state, for cases where a failed or refused parse must leave the
// model as it was.
void ExpectUnchanged(const LayoutConfig& config) {
    EXPECT_EQ(config.major, 5);
    EXPECT_EQ(config.minor, 6);
    EXPECT_EQ(ItemsOf(config), Items{kOldItem});
}

// Manifest files in the test temporary directory, removed after each test.
class ManifestFileTest : public testing::Test {
protected:
    // Names each file after the suite, the test and a running count, so two writes in one test
    // (count 0, then 1) never overwrite each other.
    std::string Write(const std::string& bytes) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." +
                           std::to_string(paths_.size()) + ".xml";
        // Parameterised names contain '/', as in Cases/ManifestCaseTest and
        // StoresWhatTheManifestStates/0, which the path would otherwise treat as directories.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        paths_.push_back(testing::TempDir() + name);
        // Binary mode keeps bytes such as \r\n, \r and embedded NULs exactly as the case wrote
        // them, so the parser sees them unchanged.
        std::ofstream(paths_.back(), std::ios::binary) << bytes;
        return paths_.back();
    }

    // Removes every path Write recorded; std::remove's result is ignored, so a file that is
    // already gone does no harm.
    void TearDown() override {
        for (const std::string& path : paths_) std::remove(path.c_str());
    }

private:
    std::vector<std::string> paths_;
};

// One parameterised case: the file text, the expected return value, the expected versions after
// parsing, and the items expected after the old one.
struct ManifestCase {
    const char* what;
    std::string text;
    bool ok;
    int32_t major;
    int32_t minor;
    Items added;
};

// Lets gtest name a case by its description in output instead of dumping the struct's bytes.
void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.what; }

class ManifestCaseTest : public ManifestFileTest,
                         public testing::WithParamInterface<ManifestCase> {};

TEST_P(ManifestCaseTest, StoresWhatTheManifestStates) {
    const ManifestCase& c = GetParam();
    LayoutConfig config = Prefilled();
    EXPECT_EQ(config.ParseManifest(Write(c.text).c_str()), c.ok);
    EXPECT_EQ(config.major, c.major);
    EXPECT_EQ(config.minor, c.minor);
    // The expected list is the old item followed by the case's additions, since a successful parse
    // appends.
    Items expected{kOldItem};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(ItemsOf(config), expected);
}

std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Versions such as 65538 and 196612 are stored whole. "abc" gives 0 and "2x" gives 2, so the
// number comes from leading digits. Every case that expects false also expects 5, 6 and no
// additions, so a failed parse stores nothing, even when the broken part comes after a readable
// game element.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestCaseTest,
    testing::Values(
        ManifestCase{"version and item",
                     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     R"(<config><game major="65538" minor="196612">)"
                     R"(<item host="h" path="/p/" file="pkg.exe"/></game></config>)",
                     true,
                     65538,
                     196612,
                     {{u"h", u"/p/", u"pkg.exe"}}},
        ManifestCase{
            "major without minor", R"(<config><game major="65537"/></config>)", true, 65537, 6, {}},
        ManifestCase{"non-numeric major",
                     R"(<config><game major="abc" minor="2x"/></config>)",
                     true,
                     0,
                     2,
                     {}},
        ManifestCase{"negative major", R"(<config><game major="-1"/></config>)", true, -1, 6, {}},
        ManifestCase{"only the first game counts",
                     R"(<config><game major="1"><item host="a"/></game>)"
                     R"(<game major="2" minor="3"><item host="b"/></game></config>)",
                     true,
                     1,
                     6,
                     {{u"a", u"", u""}}},
        ManifestCase{"no default file name",
                     R"(<config><game><item host="h" path="/p/"/><item/></game></config>)",
                     true,
                     5,
                     6,
                     {{u"h", u"/p/", u""}, {u"", u"", u""}}},
        ManifestCase{"only direct items of the game",
                     R"(<config><item host="outside"/><game><group><item host="nested"/></group>)"
                     R"(<item host="direct"/><Item host="case"/></game><item host="after"/>)"
                     R"(</config>)",
                     true,
                     5,
                     6,
                     {{u"direct", u"", u""}}},
        ManifestCase{"names are case-sensitive",
                     R"(<config><Game major="9"/><game Major="9" MINOR="9"/></config>)",
                     true,
                     5,
                     6,
                     {}},
        ManifestCase{
            "no config", R"(<manifest><game major="9"><item/></game></manifest>)", true, 5, 6, {}},
        ManifestCase{"no game", R"(<config><item host="h"/></config>)", true, 5, 6, {}},
        ManifestCase{"wide strings from UTF-8",
                     R"(<config><game><item host="更新.example" path="/包/" file="a b.exe"/>)"
                     R"(</game></config>)",
                     true,
                     5,
                     6,
                     {{u"更新.example", u"/包/", u"a b.exe"}}},
        ManifestCase{"line ends normalised as the file loader does",
                     "<config><game><item path=\"a\r\nb\" file=\"c\rd\"/></game></config>",
                     true,
                     5,
                     6,
                     {{u"", u"a\nb", u"c\nd"}}},
        ManifestCase{"text after a NUL is not read",
                     std::string("<config><game major=\"9\"/></config>") + '\0' + "<broken",
                     true,
                     9,
                     6,
                     {}},
        ManifestCase{
            "malformed", R"(<config><game major="9"><item host="h"/></config>)", false, 5, 6, {}},
        ManifestCase{"empty file", "", false, 5, 6, {}},
        ManifestCase{"deeply nested",
                     R"(<config><game major="9"><item host="h"/>)" + Repeat("<a>", 100000) +
                         Repeat("</a>", 100000) + "</game></config>",
                     false,
                     5,
                     6,
                     {}},
        ManifestCase{
            "too many attributes",
            R"(<config><game major="9"><item)" + Repeat(" a=\"1\"", 1000) + "/></game></config>",
            false,
            5,
            6,
            {}}));

// A missing file, the temporary directory itself and a null path all return false and leave the
// model untouched.
TEST_F(ManifestFileTest, UnreadableFilesChangeNothing) {
    for (const std::string& path :
         {testing::TempDir() + "no-such-manifest.xml", testing::TempDir()}) {
        LayoutConfig config = Prefilled();
        EXPECT_FALSE(config.ParseManifest(path.c_str())) << path;
        ExpectUnchanged(config);
    }
    LayoutConfig config = Prefilled();
    EXPECT_FALSE(config.ParseManifest(nullptr));
    ExpectUnchanged(config);
}

TEST_F(ManifestFileTest, FilesOverOneMebibyteAreRefused) {
    const std::string doc = R"(<config><game major="9"><item host="h"/></game></config>)";
    // Pads the document with spaces to exactly 1u << 20 = 1048576 bytes; that size parses, and one
    // more byte is refused before anything is stored.
    const std::string atLimit = doc + std::string((1u << 20) - doc.size(), ' ');

    LayoutConfig fits = Prefilled();
    EXPECT_TRUE(fits.ParseManifest(Write(atLimit).c_str()));
    EXPECT_EQ(fits.major, 9);

    LayoutConfig tooBig = Prefilled();
    EXPECT_FALSE(tooBig.ParseManifest(Write(atLimit + " ").c_str()));
    ExpectUnchanged(tooBig);
}

// Items accumulate across calls: the same file parsed twice yields two copies of its single item.
TEST_F(ManifestFileTest, ParsingTwiceAppendsTheItemsAgain) {
    const std::string path = Write(R"(<config><game><item host="h"/></game></config>)");
    LayoutConfig config;
    EXPECT_TRUE(config.ParseManifest(path.c_str()));
    EXPECT_TRUE(config.ParseManifest(path.c_str()));
    EXPECT_EQ(ItemsOf(config), (Items{{u"h", u"", u""}, {u"h", u"", u""}}));
}

}  // namespace

namespace {
// The sha256 and signature attributes are kept as text, 64 'a' characters becoming 64 u'a'; an
// item without them gets empty strings.
TEST_F(ManifestFileTest, AnItemMayCarryThePackageDigestAndSignature) {
    const std::string digest(64, 'a');
    const std::string path =
        Write(R"(<config><game><item host="h" sha256=")" + digest + R"(" signature="0f1e"/>)" +
              R"(<item host="plain"/></game></config>)");
    LayoutConfig config;
    ASSERT_TRUE(config.ParseManifest(path.c_str()));
    ASSERT_EQ(config.manifestItems.size(), 2u);
    EXPECT_EQ(config.manifestItems[0].sha256, std::u16string(64, u'a'));
    EXPECT_EQ(config.manifestItems[0].signature, u"0f1e");
    EXPECT_EQ(config.manifestItems[1].sha256, u"");
    EXPECT_EQ(config.manifestItems[1].signature, u"");
}

// ParseManifestText applies the same limit to the bytes it is given, refusing 1048577 of them, and
// rejects an unclosed document.
TEST(ManifestText, TheBytesParseAsTheFileWouldAndTooManyAreRefused) {
    LayoutConfig config;
    EXPECT_TRUE(
        config.ParseManifestText(R"(<config><game major="7"><item host="h"/></game></config>)"));
    EXPECT_EQ(config.major, 7);
    EXPECT_EQ(config.manifestItems.size(), 1u);
    LayoutConfig tooBig;
    EXPECT_FALSE(tooBig.ParseManifestText(std::string((1u << 20) + 1, ' ')));
    EXPECT_FALSE(tooBig.ParseManifestText("<config><game>"));
}
}  // namespace
