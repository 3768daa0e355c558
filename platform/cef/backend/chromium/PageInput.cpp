#include "cef/backend/chromium/PageInput.h"

#include "cef/CefTask.h"
#include "cef/backend/Utf8Codec.h"
#include "cef/backend/chromium/ClipboardText.h"
#include "cef/backend/chromium/SelectPopup.h"

#include <imm.h>
#include <windowsx.h>

namespace cefimpl::chromium {
namespace {

ModifierKeys CurrentModifiers() {
    ModifierKeys keys;
    keys.alt = GetKeyState(VK_MENU) < 0;
    keys.control = GetKeyState(VK_CONTROL) < 0;
    keys.shift = GetKeyState(VK_SHIFT) < 0;
    keys.meta = GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
    keys.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    return keys;
}

bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
           message == WM_XBUTTONDBLCLK;
}

bool IsButtonUp(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP ||
           message == WM_XBUTTONUP;
}

bool IsKey(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
           message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

std::u16string CompositionString(HIMC context, DWORD which) {
    LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
    std::u16string text(bytes > 0 ? bytes / sizeof(char16_t) : 0, u'\0');
    if (bytes > 0) ImmGetCompositionStringW(context, which, &text[0], bytes);
    return text;
}

}  // namespace

bool PageInput::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    REQUIRE_UI_THREAD();
    const ModifierKeys keys = CurrentModifiers();
    result = 0;
    if (SelectListTakes(message, wParam, keys)) return true;
    if (IsKey(message)) return HandleKey(window, message, wParam, lParam, keys);
    switch (message) {
        case WM_IME_STARTCOMPOSITION:
            // The page shows the composition at its caret: no window of the
            // system's shows it again.
            return true;
        case WM_IME_COMPOSITION:
            // Taken here, so no WM_IME_CHAR types the same text again.
            return TakeImeComposition(window, lParam);
        case WM_IME_ENDCOMPOSITION:
            if (auto cancelled = m_ime.Ended()) m_page.send("Input.imeSetComposition", *cancelled);
            return true;
        case WM_SETCURSOR:
            if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != window)
                return false;
            ApplyCursor();
            result = TRUE;
            return true;
        default:
            return HandleMouse(window, message, wParam, lParam, keys);
    }
}

bool PageInput::HandleMouseOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    REQUIRE_UI_THREAD();
    return HandleMouse(window, message, wParam, lParam, CurrentModifiers());
}

bool PageInput::HandleKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          const ModifierKeys& keys) {
    if (message == WM_KEYDOWN && keys.control && !keys.alt && ClipboardKey(window, wParam))
        return true;
    if (auto event = MapKeyMessage(message, wParam, lParam, keys, m_chars))
        m_page.send("Input.dispatchKeyEvent", ToParams(*event));
    // System keys go on to the window's default handling (Alt+F4).
    return message != WM_SYSKEYDOWN && message != WM_SYSKEYUP && message != WM_SYSCHAR;
}

bool PageInput::HandleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            const ModifierKeys& keys) {
    std::optional<MouseEventParams> event;
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &point);
        event = MapMouseWheel(message, wParam, point.x, point.y, keys);
    } else {
        event = MapMouseMessage(message, wParam, lParam, keys, m_clicks);
        if (event && IsButtonDown(message)) {
            if (GetFocus() != window) SetFocus(window);
            SetCapture(window);
        } else if (event && IsButtonUp(message) && GetCapture() == window) {
            ReleaseCapture();
        }
    }
    if (!event) return false;
    m_page.send("Input.dispatchMouseEvent", ToParams(*event));
    return true;
}

bool PageInput::SelectListTakes(UINT message, WPARAM wParam, const ModifierKeys& keys) {
    const std::shared_ptr<SelectPopup> list = m_page.selectList();
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            m_listKey = list && list->TakeKey(wParam, keys.alt) ? wParam : 0;
            return m_listKey != 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (!m_listKey || m_listKey != wParam) return false;
            m_listKey = 0;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            // The character of a key the list took (Enter's, Escape's).
            return m_listKey != 0;
        case WM_KILLFOCUS:
            if (list) list->Dismiss();
            return false;
        default:
            if (!IsButtonDown(message) || !list || !list->Open()) return false;
            list->Dismiss();
            return true;
    }
}

bool PageInput::ClipboardKey(HWND window, WPARAM key) {
    if (key == 'V') {
        // Pasted from the Windows clipboard, as typed text.
        std::optional<std::wstring> text = ClipboardText::Read(window);
        if (text && !text->empty())
            m_page.send("Input.insertText",
                        InsertTextParams(std::u16string(text->begin(), text->end())));
        return true;
    }
    if (key != 'C' && key != 'X' && key != VK_INSERT) return false;
    // Read before the key goes on to the page, which then copies or cuts
    // as it always does.
    m_page.readSelection([window](const std::string& text) {
        if (text.empty()) return;
        const std::u16string wide = FromUtf8(text);
        ClipboardText::Write(window, std::wstring(wide.begin(), wide.end()));
    });
    return false;
}

void PageInput::CursorChanged(HWND window, int cursor) {
    REQUIRE_UI_THREAD();
    if (m_cursor.exchange(cursor) == cursor) return;
    // The page tells its cursor a moment after the move that changed it; a
    // pointer that has stopped since gets it now, not on its next move. The
    // window's thread sets it, unwaited for.
    // (Over the window's rectangle: WindowFromPoint would name the login
    // screen's picture buttons, a layered window over the whole stack.)
    POINT pointer;
    RECT place;
    if (!window || !GetCursorPos(&pointer) || !GetWindowRect(window, &place) ||
        !PtInRect(&place, pointer))
        return;
    SendNotifyMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void PageInput::ApplyCursor() const {
    const int cursor = m_cursor.load();
    SetCursor(cursor ? LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)) : nullptr);
}

bool PageInput::TakeImeComposition(HWND window, LPARAM changed) {
    if (!(changed & (GCS_RESULTSTR | GCS_COMPSTR))) return false;
    HIMC context = ImmGetContext(window);
    if (!context) return false;
    // Committed text first: it replaces what was being composed, and a new
    // composition may start after it in the same message.
    if (changed & GCS_RESULTSTR) {
        const std::u16string text = CompositionString(context, GCS_RESULTSTR);
        if (!text.empty()) m_page.send("Input.insertText", InsertTextParams(text));
        m_ime.Committed();
    }
    if (changed & GCS_COMPSTR) {
        const std::u16string text = CompositionString(context, GCS_COMPSTR);
        const long caret = (changed & GCS_CURSORPOS)
                               ? ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0)
                               : -1;
        if (auto composed = m_ime.Composed(text, caret))
            m_page.send("Input.imeSetComposition", *composed);
    }
    ImmReleaseContext(window, context);
    return true;
}

}  // namespace cefimpl::chromium
