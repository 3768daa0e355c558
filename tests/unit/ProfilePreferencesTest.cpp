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

TEST(ProfilePreferences, ABrowserWithWindowsLeavesTheirFramesToTheWindowManager) {
    const json expected = {
        {"profile", {{"cookie_controls_mode", 0}}},
        {"browser", {{"custom_chrome_frame", false}, {"show_home_button", true}}}};
    EXPECT_EQ(json::parse(PreferencesWithClientSettings(
                  R"({"browser":{"custom_chrome_frame":true,"show_home_button":true}})", true)),
              expected);
    EXPECT_EQ(json::parse(PreferencesWithClientSettings(R"({"browser":3})", true))["browser"],
              json({{"custom_chrome_frame", false}}));
}

}  // namespace
