/*
 * Maps window handles to CWnd objects, one set of maps per thread, and routes each bound window's
 * messages to its object. CreateEx binds the object through AfxCreationHook before the window's
 * first message, and SubclassWindow swaps in AfxWndProc. AfxWndProc records the current message
 * for Default and calls WindowProc, which tries the message map and otherwise passes the message
 * to the window's previous procedure. On WM_NCDESTROY it restores that procedure, unbinds the
 * object and posts a quit if the window was the main window. Wrappers made by FromHandle live
 * until the thread goes idle or ends.
 */
#include "afx/Afx.h"
#include "afx/CreationHook.h"

#include <memory>
#include <unordered_map>

// ---- Handle maps, one per thread --------------------------------------------

namespace {
struct HandleMaps {
    // Objects here own their binding and are never deleted by the maps; only the map entries are
    // removed.
    std::unordered_map<HWND, CWnd*> permanent;
    // Owns the wrappers that FromHandle makes for handles that no object is bound to.
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
};
// Only trivially destructible thread-local objects: with mingw-w64's
// emulated thread-local storage, the thread-exit destructors of objects such
// as maps corrupted the heap when worker threads ended. The maps live on the
// heap instead; a framework thread frees its own when it ends.
thread_local HandleMaps* t_maps = nullptr;

HandleMaps& Maps() {
    // Created on first need; lookups and Detach never create the maps, they only check for them.
    if (!t_maps) t_maps = new HandleMaps;
    return *t_maps;
}

// The message being dispatched, so a handler can ask for its default
// processing without repeating the parameters.
struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// AfxWndProc saves and restores it around each dispatch, so a message sent from inside a handler
// does not leave its own values behind for the outer handler's Default call.
thread_local CurrentMessage t_current;
}  // namespace

CWnd* CWnd::FromHandlePermanent(HWND window) {
    if (!t_maps) return nullptr;
    auto found = t_maps->permanent.find(window);
    return found == t_maps->permanent.end() ? nullptr : found->second;
}

// A handle with no bound object gets one wrapper per thread, and the same wrapper comes back on
// later calls until DeleteTempMap runs; a null handle gives null.
CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
    std::unique_ptr<CWnd>& temporary = Maps().temporary[window];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = window;
    }
    return temporary.get();
}

void CWnd::DeleteTempMap() {
    if (!t_maps) return;
    // Each wrapper's handle is cleared first, so its destructor finds no handle and leaves the
    // window itself alone.
    for (auto& entry : t_maps->temporary) entry.second->m_hWnd = nullptr;
    t_maps->temporary.clear();
}

void CWnd::DeleteThreadMaps() {
    // Permanent objects are not deleted; only the thread's maps are freed.
    DeleteTempMap();
    delete t_maps;
    t_maps = nullptr;
}

BOOL CWnd::Attach(HWND window) {
    // Refuses a null handle and an object that is already bound. Erasing the temporary entry
    // deletes any wrapper made earlier for this handle, so a pointer from FromHandle to it becomes
    // invalid.
    if (!window || m_hWnd) return FALSE;
    m_hWnd = window;
    Maps().permanent[window] = this;
    Maps().temporary.erase(window);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window && t_maps) t_maps->permanent.erase(window);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!Attach(window)) return FALSE;
    // The class's own procedure is kept in m_pfnSuper; DefWindowProc passes unhandled messages to
    // it.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    return TRUE;
}

CWnd::~CWnd() {
    // Only the object still bound to the window destroys it, and only on the thread that owns the
    // window, because DestroyWindow cannot destroy another thread's window.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND window = m_hWnd;
        Detach();
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            ::DestroyWindow(window);
        }
    }
}

// ---- Creation --------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    (void)cs;
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext* context) {
    // WS_CHILD is always added, so a window made through Create is a child of the given parent.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
    CREATESTRUCTW cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // PreCreateWindow may change any field of cs; returning false stops creation before any window
    // exists.
    if (!PreCreateWindow(cs)) return FALSE;

    HWND window;
    {
        // The hook lives only for the CreateWindowExW call; its destructor clears m_creating
        // again.
        AfxCreationHook hook(this);
        window =
            CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx,
                            cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    // Failure after binding leaves a stale handle in the object; Detach clears it so the creator
    // can delete the object.
    if (!window && m_hWnd) Detach();  // creation failed after the hook bound it
    return window != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---- Dispatch ----------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object) return DefWindowProcW(window, message, wParam, lParam);

    CurrentMessage saved = t_current;
    t_current = {message, wParam, lParam};
    LRESULT result = object->WindowProc(message, wParam, lParam);
    t_current = saved;

    // Runs only if the object is still bound to this window after its handler has run.
    if (message == WM_NCDESTROY && object->m_hWnd == window) {
        // Put the original procedure back so late messages find no object.
        if (object->m_pfnSuper) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_pfnSuper));
        }
        object->Detach();
        CWinApp* app = AfxGetApp();
        if (app && app->m_hMainWnd == window) {
            app->m_hMainWnd = nullptr;
            // Destroying the main window ends the thread's message loop with exit code 0.
            PostQuitMessage(0);
        }
        // While the object is being created, its creator still holds it and deletes it, so
        // PostNcDestroy is skipped.
        if (!object->m_creating) object->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // WM_COMMAND counts as handled only when OnCmdMsg routes the command id and notification
        // code; otherwise it falls to the default procedure.
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    // Other messages are looked up by message alone, with id and code 0.
    const AfxMessageEntry* entry = FindMessageEntry(message, 0, 0);
    if (!entry || !entry->onMessage) return FALSE;
    *result = (this->*entry->onMessage)(wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Uses the parameters of the message that is being dispatched on this thread at the moment.
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
    (void)msg;
    return FALSE;
}

// ---- Helpers -------------------------------------------------------------------

CString CWnd::GetWindowText() const {
    int length = GetWindowTextLengthW(m_hWnd);
    // One more character for the terminator. The copied count can be below the reported length, so
    // the string is cut to what was copied.
    std::wstring text(length + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, &text[0], length + 1);
    text.resize(copied > 0 ? copied : 0);
    return CString(text);
}

static BOOL ModifyLong(HWND window, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD old = static_cast<DWORD>(GetWindowLongW(window, index));
    DWORD now = (old & ~remove) | add;
    // Leaves the window untouched and returns FALSE when the bits would not change; for example,
    // adding a style bit that is already set changes nothing.
    if (now == old) return FALSE;
    SetWindowLongW(window, index, static_cast<LONG>(now));
    // A nonzero flags value, such as SWP_FRAMECHANGED, makes Windows apply the change, with size,
    // position, z-order and activation left as they are.
    if (flags) {
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT area;
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // The window centres on its owner only when the owner is visible and not minimized; otherwise
    // it centres on the work area.
    bool onOwner = owner && ::IsWindowVisible(owner) && !::IsIconic(owner);
    if (onOwner) {
        ::GetWindowRect(owner, &area);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT own;
    GetWindowRect(&own);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    // For example, a 1920-pixel-wide area starting at 0 and an 800-pixel window give x = 0 + (1920
    // - 800) / 2 = 560.
    int x = area.left + ((area.right - area.left) - width) / 2;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL AfxRegisterClass(WNDCLASSW* windowClass) {
    WNDCLASSW existing;
    // A class already registered under this name counts as success, and it is not registered
    // again.
    if (GetClassInfoW(windowClass->hInstance, windowClass->lpszClassName, &existing)) return TRUE;
    return RegisterClassW(windowClass) != 0;
}
