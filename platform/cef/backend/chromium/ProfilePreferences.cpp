#include "cef/backend/chromium/ProfilePreferences.h"

#include <nlohmann/json.hpp>

namespace cefimpl::chromium {
namespace {

// Chromium's cookie controls: 0 allows every site's cookies in frames of
// others; its headless default blocks them.
constexpr int kAllowThirdPartyCookies = 0;

// The object under `key`, made one if it is missing or something else.
nlohmann::json& ObjectAt(nlohmann::json& parent, const char* key) {
    nlohmann::json& child = parent[key];
    if (!child.is_object()) child = nlohmann::json::object();
    return child;
}

}  // namespace

std::string PreferencesWithClientSettings(const std::string& existing, bool windowed) {
    nlohmann::json preferences = nlohmann::json::parse(existing, nullptr, false);
    if (!preferences.is_object()) preferences = nlohmann::json::object();
    ObjectAt(preferences, "profile")["cookie_controls_mode"] = kAllowThirdPartyCookies;
    if (windowed) {
        ObjectAt(preferences, "browser")["custom_chrome_frame"] = false;
        // A page in another language than the browser's would get Chromium's
        // offer to translate it, drawn over the page in the panel.
        ObjectAt(preferences, "translate")["enabled"] = false;
    }
    return preferences.dump();
}

}  // namespace cefimpl::chromium
