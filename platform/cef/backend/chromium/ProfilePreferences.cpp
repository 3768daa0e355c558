#include "cef/backend/chromium/ProfilePreferences.h"

#include <nlohmann/json.hpp>

namespace cefimpl::chromium {
namespace {

// Chromium's cookie controls: 0 allows every site's cookies in frames of
// others; its headless default blocks them.
constexpr int kAllowThirdPartyCookies = 0;

}  // namespace

std::string PreferencesWithClientSettings(const std::string& existing, bool windowed) {
    nlohmann::json preferences = nlohmann::json::parse(existing, nullptr, false);
    if (!preferences.is_object()) preferences = nlohmann::json::object();
    nlohmann::json& profile = preferences["profile"];
    if (!profile.is_object()) profile = nlohmann::json::object();
    profile["cookie_controls_mode"] = kAllowThirdPartyCookies;
    if (windowed) {
        nlohmann::json& browser = preferences["browser"];
        if (!browser.is_object()) browser = nlohmann::json::object();
        browser["custom_chrome_frame"] = false;
    }
    return preferences.dump();
}

}  // namespace cefimpl::chromium
