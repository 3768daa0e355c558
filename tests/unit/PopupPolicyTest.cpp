/*
 * Tests DecidePopup, which picks a route for a page's popup from whether a browser exists, the
 * popup's target and the current host. It also tests ContainsNoCase and IsWebAddress, the helpers
 * it is tested alongside. The cases show the order of the checks: having no browser cancels before
 * anything else, an OAuth address beats a game target, and only the external route carries a
 * resolved URL.
 */
#include "browser/PopupPolicy.h"

#include <gtest/gtest.h>

namespace {
// One row: the name also becomes the test's suffix, and resolved stays empty for every route
// except kExternal.
struct PopupCase {
    const char* name;
    bool hasBrowser;
    PopupTarget target;
    std::u16string currentHost;
    PopupRoute route;
    std::u16string resolved;
};

class DecidePopupTest : public ::testing::TestWithParam<PopupCase> {};

TEST_P(DecidePopupTest, Routes) {
    const PopupCase& c = GetParam();
    PopupDecision decision = DecidePopup(c.hasBrowser, c.target, c.currentHost);
    EXPECT_EQ(decision.route, c.route);
    EXPECT_EQ(decision.resolvedUrl, c.resolved);
}

// "_game" appears only in the second string and "OAuth" in the address, so this target is what
// tests the precedence.
const PopupTarget kOauthGame = {u"http://h/OAuth/start", u"x_game", u"h", u"http://h/OAuth/start"};
const PopupTarget kGameFrame = {u"http://h/game", u"main_game_2", u"h", u"http://h/game"};
// Only the first string is set; the game target turns up inside it in upper case ("_GAME") and
// still routes to the game.
const PopupTarget kMarkup = {u"<a target=\"_GAME\" href=x>", u"", u"", u""};
const PopupTarget kPath = {u"/page.html", u"_blank", u"", u""};
// The upper-case scheme and host and the default port :80 are gone from the result; the fourth
// string is what becomes resolvedUrl.
const PopupTarget kAbsolute = {u"HTTP://Other.example:80/a", u"", u"other.example",
                               u"http://other.example/a"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DecidePopupTest,
    ::testing::Values(
        PopupCase{"no_browser_cancels_even_oauth", false, kOauthGame, u"h", PopupRoute::kCancel,
                  u""},
        PopupCase{"oauth_any_case_wins_over_game", true, kOauthGame, u"h", PopupRoute::kEnginePopup,
                  u""},
        PopupCase{"game_frame_substring", true, kGameFrame, u"h", PopupRoute::kGameRequest, u""},
        PopupCase{"game_target_in_url_text", true, kMarkup, u"h", PopupRoute::kGameRequest, u""},
        PopupCase{"hostless_path_joins_current_host", true, kPath, u"127.0.0.1",
                  PopupRoute::kExternal, u"127.0.0.1/page.html"},
        PopupCase{"absolute_uses_parsed_spec", true, kAbsolute, u"h", PopupRoute::kExternal,
                  u"http://other.example/a"}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return info.param.name; });

TEST(ContainsNoCase, FoldsAsciiOnly) {
    EXPECT_TRUE(ContainsNoCase(u"xxOAUTHyy", u"oauth"));
    // An empty needle is found in any text.
    EXPECT_TRUE(ContainsNoCase(u"abc", u""));
    EXPECT_FALSE(ContainsNoCase(u"oau", u"oauth"));
    // The last character is an accented capital E, which ASCII-only folding never matches with
    // 'e'.
    EXPECT_FALSE(ContainsNoCase(u"_gam\u00C9", u"_game")) << "no folding beyond ASCII";
}

// Only web addresses reach the shell; whatever else a page names would be
// run or handed to a protocol handler.
TEST(IsWebAddress, OnlyHttpAndHttps) {
    // Every non-web scheme, UNC and drive paths, a host path with no scheme, a leading blank and a
    // scheme with no host are refused. The scheme itself is matched in any case.
    const struct {
        const char16_t* url;
        bool web;
    } cases[] = {
        {u"http://127.0.0.1/external", true},
        {u"HTTPS://portal.test/a?b#c", true},
        {u"file://server/share/x.exe", false},
        {u"file:///C:/windows/system32/calc.exe", false},
        {u"ms-msdt:/id PCWDiagnostic", false},
        {u"mailto:support@portal.test", false},
        {u"javascript:alert(1)", false},
        {u"\\\\server\\share\\x.exe", false},
        {u"C:\\x.exe", false},
        {u"127.0.0.1/page.html", false},
        {u" http://127.0.0.1/", false},
        {u"http:", false},
        {u"http://", false},
        {u"httpx://a", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.url), c.web)
            << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
    }
}
}  // namespace
