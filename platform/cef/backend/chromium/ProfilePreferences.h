// What the client sets in the browser's profile before each start, where
// Chromium reads it as its own preferences (`Default/Preferences`).
//
// Cookies of other sites are allowed, as in a desktop browser: a portal's
// login often sits in a frame of another site, which needs its cookies, and
// a request whose cookies are blocked carries no credentials at all, so that
// such a frame's HTTP authentication challenge would never be raised.
#pragma once

#include <string>

namespace cefimpl::chromium {

// The preferences file's new text: `existing` (empty when there is no
// file) with the client's settings in place and everything else kept. A
// file that is no JSON object is replaced: Chromium would not read it
// either.
// `windowed`: the browser has windows on the display (see BrowserDisplay),
// whose frames, where a window manager draws them, are left to it.
std::string PreferencesWithClientSettings(const std::string& existing, bool windowed = false);

}  // namespace cefimpl::chromium
