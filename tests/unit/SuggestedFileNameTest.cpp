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

}  // namespace
