// The ways a page opens a window besides window.open: links and image-map
// areas with a target, links clicked with the middle button or with Ctrl or
// Shift held (a new window or tab in a browser), and forms submitted to a
// target. Each becomes a popup signal with its address and frame name, so
// the client's popup policy decides every opening.
#pragma once

#include <string>

namespace cefimpl::chromium {

class PopupOpenings {
public:
    // Part of the page script (where `post` and `resolve` exist). Listens on
    // the window, bubbling, so the page's own handlers run first and what
    // they cancelled opens nothing.
    static std::string WatchScript();
};

}  // namespace cefimpl::chromium
