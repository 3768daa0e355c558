// The Open dialog a page's file input asks for. As the Save As dialog, it
// runs on a thread of its own, owned by the browser's top-level window and
// modal to it, and goes away (as cancelled) at engine shutdown.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class OpenFileDialog {
public:
    // Any thread. `done` runs on the dialog's thread with the files chosen
    // (full paths), none when the dialog was cancelled.
    using Done = std::function<void(const std::vector<std::wstring>& chosen)>;
    static void Ask(HWND owner, bool multiple, Done done);

private:
    static void Run(HWND owner, bool multiple, Done done);
};

}  // namespace cefimpl::chromium
