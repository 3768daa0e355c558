// The mouse cursor a panel shows over its page. Headless Chromium draws no
// cursor and tells none, so the page itself says which one the pointer is
// over (the element's CSS cursor, or what a browser shows for `auto`: a hand
// over links, an I-beam over fields and text) and the panel's window shows
// the matching system cursor.
#pragma once

#include <string>

namespace cefimpl::chromium {

class PageCursor {
public:
    // The system cursor (an IDC_ number; 0 hides the cursor) for a computed
    // CSS `cursor` value. An image cursor falls back to the keyword after
    // it, as a browser does when the image cannot be used.
    static int SystemCursorFor(const std::string& cssCursor);

    // Part of the script every document runs (inside the page script, where
    // `post` sends a signal): on pointer moves it works out the cursor and
    // posts {t:"cursor", cursor} whenever it changes, never otherwise.
    static std::string WatchScript();
};

}  // namespace cefimpl::chromium
