// What a player does to a panel, given to its page: the mouse and the wheel,
// keys and characters, the input method's composition, the clipboard keys,
// keys and clicks an open drop-down list takes, and the cursor the page asks
// for. The page itself is reached only through the few operations below.
#pragma once

#include "cef/backend/chromium/ImeComposition.h"
#include "cef/backend/chromium/InputMapping.h"
#include "cef/backend/chromium/PageCursor.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace cefimpl::chromium {

class SelectPopup;

class PageInput {
public:
    struct Page {
        // A command to the page's own session.
        std::function<void(const std::string& method, const nlohmann::json& params)> send;
        // Reads the page's selected text and hands it over on the UI thread
        // while the page lives.
        std::function<void(std::function<void(const std::string& text)> selected)> readSelection;
        // The page's open drop-down list, if any.
        std::function<std::shared_ptr<SelectPopup>()> selectList;
    };

    explicit PageInput(Page page) : m_page(std::move(page)) {}

    // UI thread: one message of the panel's window; true when the page took
    // it, with the window procedure's `result`.
    bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // UI thread: a mouse message of a panel that shows Chromium's own
    // window; true when it went to the page. Such a panel gets the mouse
    // only while Wine holds the pointer (it confines it to a window that
    // covers the screen, and X then gives every click to Wine).
    bool HandleMouseOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // UI thread: the page told another cursor; the window shows it at once
    // when the pointer is over it.
    void CursorChanged(HWND window, int cursor);

private:
    bool HandleKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                   const ModifierKeys& keys);
    bool HandleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     const ModifierKeys& keys);
    // Input the open drop-down list takes (its keys, and a click beside it,
    // which only closes it).
    bool SelectListTakes(UINT message, WPARAM wParam, const ModifierKeys& keys);
    // Ctrl with `key`: a paste from the Windows clipboard (true: taken), or
    // a copy or cut whose selection also goes there.
    bool ClipboardKey(HWND window, WPARAM key);
    // What the input method composed or committed.
    bool TakeImeComposition(HWND window, LPARAM changed);
    // The window shows the page's cursor.
    void ApplyCursor() const;

    const Page m_page;
    MouseClicks m_clicks;
    CharMemory m_chars;
    ImeComposition m_ime;
    WPARAM m_listKey = 0;  // the key the drop-down list took, until let go
    std::atomic<int> m_cursor{PageCursor::SystemCursorFor("default")};  // under the pointer
};

}  // namespace cefimpl::chromium
