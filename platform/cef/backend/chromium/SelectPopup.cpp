/*
 * Shows a page's drop-down as a topmost, non-activating list box on a thread of its own, placed
 * from the request's box in the panel and its monitor's work area. The constructor starts that
 * thread, which builds and subclasses the list and then pumps its messages. Other threads reach it
 * only through m_window: Dismiss, Open, and TakeKey, which posts keys as WM_KEYDOWN. Handle turns
 * clicks, Enter, Tab and Escape into Finish, which hides the list, calls m_chosen and posts
 * kCloseMessage so the window is destroyed from the loop.
 */
#include "cef/backend/chromium/SelectPopup.h"

#include <windowsx.h>

namespace cefimpl::chromium {
namespace {

// Posted to the list: close it now (from its own thread's loop, never from
// inside a message it is handling, or from another thread).
constexpr UINT kCloseMessage = WM_APP + 1;
// As many rows as a browser shows before the list scrolls.
constexpr int kMaxRows = 20;

// The panel's client origin on screen plus the request's offsets, truncated, with width and height
// rounded: x 10.7 and width 99.5 give left origin+10 and right left+100.
ListRect ScreenBox(HWND panel, const SelectRequest& request) {
    POINT origin = {0, 0};
    ClientToScreen(panel, &origin);
    ListRect box;
    box.left = origin.x + static_cast<int>(request.x);
    box.top = origin.y + static_cast<int>(request.y);
    box.right = box.left + static_cast<int>(request.width + 0.5);
    box.bottom = box.top + static_cast<int>(request.height + 0.5);
    return box;
}

// MonitorFromRect picks the monitor sharing most of the box, or the nearest one; Place keeps the
// list inside its work area.
ListRect WorkAreaAround(const ListRect& box) {
    RECT rect = {box.left, box.top, box.right, box.bottom};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor);
    return {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
}

}  // namespace

SelectPopup::SelectPopup(HWND panel, SelectRequest request, Chosen chosen)
    : m_panel(panel),
      m_request(std::move(request)),
      m_chosen(std::move(chosen)),
      m_window(kCloseMessage) {
    // From here the list's thread runs Run on this object, so every member above is set before it
    // starts.
    m_window.Start(&SelectPopup::ThreadMain, this);
}

// Before the members the list's thread uses go.
SelectPopup::~SelectPopup() { m_window.End(); }

void SelectPopup::Dismiss() { m_window.Dismiss(); }

bool SelectPopup::Open() const { return m_window.Shown(); }

bool SelectPopup::TakeKey(WPARAM key, bool alt) {
    // Alt+Up or Alt+Down, and F4, close the list with the row taken, as the
    // keys that opened it.
    const bool closes = key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN));
    const bool moves = !alt && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR ||
                                key == VK_NEXT || key == VK_HOME || key == VK_END);
    const bool ends = key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB;
    if (!closes && !moves && !ends) return false;
    // Closing keys are posted as Enter, so Alt+Down or F4 takes the current row just as Enter
    // does; the result is whether PostIfShown posted.
    return m_window.PostIfShown(WM_KEYDOWN, closes ? VK_RETURN : key, 0);
}

DWORD WINAPI SelectPopup::ThreadMain(void* self) {
    static_cast<SelectPopup*>(self)->Run();
    return 0;
}

void SelectPopup::Run() {
    // The client's CJK face, as the page's dialogs use (Wine's prefix maps it).
    m_font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                         L"SimSun");
    HWND list = Create();
    if (list) {
        MSG msg;
        // Ends once the list window no longer exists, or when GetMessageW returns 0 for WM_QUIT or
        // -1 for an error.
        while (IsWindow(list) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Freed only after the loop: the list used the font until it was destroyed, and WM_SETFONT
    // does not hand it over.
    if (m_font) DeleteObject(m_font);
}

HWND SelectPopup::Create() {
    // Created hidden and tiny, owned by the panel's top-level window; it is sized and shown once
    // its rows are known.
    HWND list = CreateWindowExW(
        WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LISTBOX", L"",
        WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
        GetAncestor(m_panel, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!list) return nullptr;
    // Create then returns null and Run skips its loop.
    if (!m_window.Attach(list)) {
        DestroyWindow(list);
        return nullptr;
    }
    // The font goes in before LB_GETITEMHEIGHT below, so the measured row height is the font's.
    if (m_font) SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    for (const SelectRequest::Option& option : m_request.options) {
        const std::wstring label(option.label.begin(), option.label.end());
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(m_request.selected), 0);
    const int rowHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const ListRect box = ScreenBox(m_panel, m_request);
    const ListRect place = SelectRequest::Place(
        box, rowHeight, static_cast<int>(m_request.options.size()), kMaxRows, WorkAreaAround(box));
    // The pointer is stored before the window procedure is replaced, so ListProc finds it from the
    // first message; the old procedure is kept for CallWindowProcW.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectPopup::ListProc)));
    SetWindowPos(list, HWND_TOPMOST, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return list;
}

LRESULT CALLBACK SelectPopup::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SelectPopup*>(GetWindowLongPtrW(list, GWLP_USERDATA));
    return self->Handle(list, message, wParam, lParam);
}

LRESULT SelectPopup::Handle(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kCloseMessage:
            DestroyWindow(list);
            return 0;
        case WM_DESTROY:
            m_window.Detach();
            break;
        case WM_MOUSEMOVE: {
            // The row under the pointer is the one Enter or a click takes.
            const LRESULT item = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
            // A nonzero HIWORD from LB_ITEMFROMPOINT means the point lies outside the client area;
            // the selection is set only when it differs.
            if (!HIWORD(item) && SendMessageW(list, LB_GETCURSEL, 0, 0) != LOWORD(item))
                SendMessageW(list, LB_SETCURSEL, LOWORD(item), 0);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP: {
            // Handled here, not by the list box itself, which would take the
            // keyboard from the panel on a press.
            const LRESULT item = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
            if (HIWORD(item)) return 0;
            // A press or double-click only selects; the release chooses, and only a Choosable row.
            if (message != WM_LBUTTONUP) {
                SendMessageW(list, LB_SETCURSEL, LOWORD(item), 0);
            } else if (m_request.Choosable(LOWORD(item))) {
                Finish(list, LOWORD(item));
            }
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // The panel keeps the keyboard.
            return MA_NOACTIVATE;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                Finish(list, -1);
                return 0;
            }
            if (wParam == VK_RETURN || wParam == VK_TAB) {
                const int item = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
                // Enter on a row that is not Choosable does nothing and the list stays; Tab always
                // closes it, choosing the row only if it is Choosable.
                if (m_request.Choosable(item) || wParam == VK_TAB)
                    Finish(list, m_request.Choosable(item) ? item : -1);
                return 0;
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(m_listProc, list, message, wParam, lParam);
}

void SelectPopup::Finish(HWND list, int index) {
    // Dismissed, the list is closing already.
    if (!m_window.Answer()) return;
    // Hidden before m_chosen runs, so the list is off the screen while the choice is handled; an
    // index of -1 skips the callback.
    ShowWindow(list, SW_HIDE);
    if (index >= 0 && m_chosen) m_chosen(index);
    PostMessageW(list, kCloseMessage, 0, 0);
}

}  // namespace cefimpl::chromium
