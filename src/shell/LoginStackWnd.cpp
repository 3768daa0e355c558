#include "shell/LoginStackWnd.h"

namespace {
bool IsButton(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"Button") == 0;
}

bool IsEnterOrEscape(const MSG& msg) {
    if (msg.message == WM_CHAR) return msg.wParam == L'\r' || msg.wParam == 0x1B;
    return (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) &&
           (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
}
}  // namespace

BEGIN_MESSAGE_MAP(CLoginStackWnd, CDialog)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
END_MESSAGE_MAP()

BOOL CLoginStackWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // The login page takes its keys itself: the dialog's navigation would
    // turn its Enter into OK, its Escape into Cancel and its Tab into a
    // focus move among the stack's own controls.
    if (msg->hwnd != m_hWnd && !IsButton(msg->hwnd)) return FALSE;
    if (IsEnterOrEscape(*msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CLoginStackWnd::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    // The low four bits of the command are the system's own.
    switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // As the taskbar's close: the game window confirms before quitting.
            if (HWND main = AfxGetApp()->m_hMainWnd) ::PostMessageW(main, WM_CLOSE, 0, lParam);
            return 0;
        case SC_MAXIMIZE:
            // A stretched background would leave its upper windows behind.
            return 0;
        default:
            return Default();
    }
}

LRESULT CLoginStackWnd::OnNcLButtonDblClk(WPARAM, LPARAM) {
    // The whole background is a caption for dragging; a double-click on it
    // is no request to maximise.
    return 0;
}
