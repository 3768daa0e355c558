// A download's suggested name stays a plain file name in the folder the
// client joins it to, whatever the server sent.
#include "cef/backend/chromium/SuggestedFileName.h"

#include <gtest/gtest.h>

namespace {

using cefimpl::chromium::SafeSuggestedFileName;

TEST(SuggestedFileName, StaysAPlainNameInsideTheFolder) {
    const struct {
        const char16_t* suggested;
        const char16_t* name;
    } cases[] = {
        {u"ashgrove-client.zip", u"ashgrove-client.zip"},
        {u"更新 包.exe", u"更新 包.exe"},
        {u"..\\..\\Windows\\evil.exe", u"evil.exe"},
        {u"../../.bashrc", u".bashrc"},
        {u"C:\\Users\\x\\a.txt", u"a.txt"},
        {u"C:evil.exe", u"C_evil.exe"},
        {u"a:b*c?d\"e<f>g|h.txt", u"a_b_c_d_e_f_g_h.txt"},
        {u"tab\there.txt", u"tab_here.txt"},
        {u"..", u"download"},
        {u".", u"download"},
        {u"dir/", u"download"},
        {u"", u"download"},
        {u"  . .", u"download"},
        {u"name. . ", u"name"},
        {u"  lead.txt", u"lead.txt"},
        {u"CON", u"_CON"},
        {u"nul.txt", u"_nul.txt"},
        {u"com1.log", u"_com1.log"},
        {u"lpt9", u"_lpt9"},
        {u"com0.log", u"com0.log"},
        {u"console.txt", u"console.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeSuggestedFileName(c.suggested), c.name);
    }
}

TEST(SuggestedFileName, ALongNameIsCutButKeepsItsExtension) {
    const std::u16string name = SafeSuggestedFileName(std::u16string(300, u'a') + u".zip");
    EXPECT_EQ(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 4), u".zip");
    EXPECT_EQ(SafeSuggestedFileName(std::u16string(300, u'b')), std::u16string(200, u'b'));
}

// Where the cut falls decides what is left at the name's end: never a dot or
// a blank (Windows would drop them and save another name), never half of a
// character written as a surrogate pair.
TEST(SuggestedFileName, TheCutLeavesAWholeNameWindowsKeeps) {
    const std::u16string pair = u"\U0001F600";  // one character, two units
    const struct {
        std::u16string suggested;
        std::u16string name;
    } cases[] = {
        {std::u16string(197, u'a') + u" . " + std::u16string(50, u'b'), std::u16string(197, u'a')},
        {std::u16string(195, u'a') + u" . ." + std::u16string(50, u'b') + u".zip",
         std::u16string(195, u'a') + u".zip"},
        {std::u16string(199, u'a') + pair + u"tail", std::u16string(199, u'a')},
        {std::u16string(195, u'a') + pair + u"tail.exe", std::u16string(195, u'a') + u".exe"},
        {std::u16string(194, u'a') + pair + u"tail.exe",
         std::u16string(194, u'a') + pair + u".exe"},
        {u"a" + std::u16string(250, u'.') + u"x.zip", u"a.zip"},
        {std::u16string(250, u'.') + u"x.zip", u"download.zip"},
    };
    for (const auto& c : cases) {
        const std::u16string name = SafeSuggestedFileName(c.suggested);
        EXPECT_EQ(name, c.name);
        EXPECT_LE(name.size(), 200u);
    }
}

}  // namespace
