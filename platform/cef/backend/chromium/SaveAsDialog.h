// The Save As dialog that confirms where a download goes. It runs on a
// thread of its own: engine threads never wait for the user, and the
// windows' thread is never blocked by the engine. It is owned by the
// browser's top-level window, modal to it as a browser's own dialog is,
// and goes away (as cancelled) with that window or at engine shutdown.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace cefimpl::chromium {

class SaveAsDialog {
public:
    // Any thread. `done` runs on the dialog's thread with the path the user
    // chose, or empty when the dialog was cancelled.
    using Done = std::function<void(const std::wstring& chosen)>;
    static void Ask(HWND owner, const std::wstring& proposedPath, Done done);

private:
    static void Run(HWND owner, std::wstring proposedPath, Done done);
};

}  // namespace cefimpl::chromium
