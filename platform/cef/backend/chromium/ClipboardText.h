// Text on the Windows clipboard, as the player copies and pastes between
// the pages and other programs. The browser runs headless with a clipboard
// of its own, which no other program sees.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace cefimpl::chromium {

class ClipboardText {
public:
    // The clipboard's text, if it holds any.
    static std::optional<std::wstring> Read(HWND owner);
    // Puts `text` on the clipboard in place of what it held; false when the
    // clipboard could not be had.
    static bool Write(HWND owner, const std::wstring& text);
};

// What a page's selection is, as an expression evaluated in the page: the
// selected part of the focused text field (never of a password field), or
// the document's selection, looking into frames of the page's own site.
const char* SelectedTextScript();

}  // namespace cefimpl::chromium
