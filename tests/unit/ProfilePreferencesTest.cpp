// The browser profile's preferences as the client leaves them before a
// start: its own settings in, whatever Chromium wrote kept.
#include "cef/backend/chromium/ProfilePreferences.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using cefimpl::chromium::PreferencesWithClientSettings;
using nlohmann::json;

TEST(ProfilePreferences, AllowOtherSitesCookiesAndKeepTheRest) {
    const struct {
        const char* what;
        const char* existing;
        json expected;
    } cases[] = {
        {"no file yet", "", {{"profile", {{"cookie_controls_mode", 0}}}}},
        {"Chromium's own settings stay",
         R"({"profile":{"name":"Ashgrove","cookie_controls_mode":1},"intl":{"accept_languages":"zh-CN"}})",
         {{"profile", {{"name", "Ashgrove"}, {"cookie_controls_mode", 0}}},
          {"intl", {{"accept_languages", "zh-CN"}}}}},
        {"a profile entry that is no object",
         R"({"profile":7,"x":[1]})",
         {{"profile", {{"cookie_controls_mode", 0}}}, {"x", {1}}}},
        {"a broken file", R"({"profile":{"na)", {{"profile", {{"cookie_controls_mode", 0}}}}},
        {"a file that is no object", "[1,2]", {{"profile", {{"cookie_controls_mode", 0}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(json::parse(PreferencesWithClientSettings(c.existing)), c.expected);
    }
}

// Chromium's windows in the panels: frames left to the window manager, and
// no offer to translate a page drawn over it.
TEST(ProfilePreferences, ABrowserWithWindowsLeavesFramesToTheManagerAndOffersNoTranslation) {
    const json expected = {
        {"profile", {{"cookie_controls_mode", 0}}},
        {"browser", {{"custom_chrome_frame", false}, {"show_home_button", true}}},
        {"translate", {{"enabled", false}, {"blocked_languages", {"fr"}}}}};
    EXPECT_EQ(json::parse(PreferencesWithClientSettings(
                  R"({"browser":{"custom_chrome_frame":true,"show_home_button":true},)"
                  R"("translate":{"enabled":true,"blocked_languages":["fr"]}})",
                  true)),
              expected);
    const json broken =
        json::parse(PreferencesWithClientSettings(R"({"browser":3,"translate":"x"})", true));
    EXPECT_EQ(broken["browser"], json({{"custom_chrome_frame", false}}));
    EXPECT_EQ(broken["translate"], json({{"enabled", false}}));
}

}  // namespace
