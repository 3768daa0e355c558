/*
 * Hosts one engine browser inside a login panel's child window and routes the engine's messages
 * for it. OnCreate asks the client application for a browser, which arrives later through
 * WM_BROWSER_AFTERCREATED; any address given to Navigate before then is loaded at that point. Size
 * and load-end messages refit the browser window to the client area. Popups go through
 * DecidePopup: sign-in flows stay in the engine, and game requests make a round trip to the render
 * process before going to the parent as WM_OPEN_GAME. All other popups go to the external browser.
 */
#include "browser/MiniBrowser.h"

#include "app/Plover2App.h"
#include "browser/BrowserMessages.h"
#include "browser/ClientApp.h"
#include "browser/HostMessages.h"
#include "browser/PopupPolicy.h"
#include "cef/CefUrl.h"
#include "text/TextCodec.h"

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {
constexpr wchar_t kClassName[] = L"MiniBrowser";

std::u16string U16(const wchar_t* text) { return ToU16(text); }

void Say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}
}  // namespace

BEGIN_MESSAGE_MAP(CMiniBrowser, CWnd)
ON_MESSAGE(WM_CREATE, OnCreate)
ON_MESSAGE(WM_SIZE, OnSize)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
ON_MESSAGE(WM_BROWSER_AFTERCREATED, OnBrowserAfterCreated)
ON_MESSAGE(WM_BROWSER_LOADEND, OnBrowserLoadEnd)
ON_MESSAGE(WM_BROWSER_BEFOREBROWSE, OnBrowserBeforeBrowse)
ON_MESSAGE(WM_BROWSER_BEFOREPOPUP, OnBrowserBeforePopup)
ON_MESSAGE(WM_BROWSER_POPGAMEWINDOW, OnBrowserPopGameWindow)
END_MESSAGE_MAP()

void FitBrowserWindow(HWND host, CefRefPtr<CefBrowser> browser) {
    if (!browser) return;
    // Nothing is moved when the browser has no host or no window handle yet.
    HWND window = browser->GetHost() ? browser->GetHost()->GetWindowHandle() : nullptr;
    if (!window) return;
    RECT client;
    ::GetClientRect(host, &client);
    HDWP batch = BeginDeferWindowPos(1);
    if (!batch) return;
    // DeferWindowPos returns null when it fails, and the batch is then not ended.
    batch = DeferWindowPos(batch, window, nullptr, client.left, client.top,
                           client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
    if (batch) EndDeferWindowPos(batch);
}

ExternalOpen OpenExternally(const wchar_t* url) {
    // The check comes before either shell call, so a refused address reaches neither, and the
    // result tells a refusal apart from a failure.
    if (!IsWebAddress(ToU16(url))) {
        Say("popup: refused to hand " + Utf16ToUtf8(ToU16(url)) +
            " to the shell: only http and https addresses go to the web browser\n");
        return ExternalOpen::kRefused;
    }
    // ShellExecuteW reports success as a value above 32, and an error code as a value at or below
    // 32.
    auto opened = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
    if (opened(ShellExecuteW(nullptr, L"Open", url, nullptr, nullptr, SW_SHOWNORMAL))) {
        return ExternalOpen::kOpened;
    }
    // The fallback passes the address as a parameter to the program rather than as the file to
    // open, and its error code is the one logged.
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", L"iexplore.exe", url, nullptr, SW_SHOWMAXIMIZED);
    if (opened(result)) return ExternalOpen::kOpened;
    Say("popup: the shell opened no browser for " + Utf16ToUtf8(ToU16(url)) + " (" +
        std::to_string(reinterpret_cast<INT_PTR>(result)) + ")\n");
    return ExternalOpen::kFailed;
}

BOOL CMiniBrowser::PreCreateWindow(CREATESTRUCTW& cs) {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));
    windowClass.lpszClassName = kClassName;
    if (!AfxRegisterClass(&windowClass)) return FALSE;
    cs.lpszClass = kClassName;
    return CWnd::PreCreateWindow(cs);
}

BOOL CMiniBrowser::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                          CCreateContext* context) {
    return CWnd::Create(kClassName, windowName, style, rect, parent, id, context);
}

void CMiniBrowser::SetMargins(int l, int t, int r, int b) {
    m_margins[0] = l;
    m_margins[1] = t;
    m_margins[2] = r;
    m_margins[3] = b;
}

LRESULT CMiniBrowser::OnCreate(WPARAM, LPARAM) {
    // When default creation fails, -1 is passed on and no browser is asked for; otherwise the
    // request covers the whole client area.
    if (Default() == -1) return -1;
    RECT client;
    GetClientRect(&client);
    // Without a client application no browser is ever asked for, so any address given to Navigate
    // stays pending.
    if (ClientApp* app = theApp.Client()) app->CreateBrowser(m_hWnd, client, L"about:blank");
    return 0;
}

LRESULT CMiniBrowser::OnSize(WPARAM, LPARAM) {
    Default();
    // Until the browser arrives, FitBrowserWindow returns at once.
    FitBrowser();
    return 0;
}

void CMiniBrowser::FitBrowser() { FitBrowserWindow(m_hWnd, m_browser); }

// Reporting the background as erased keeps the class brush from being painted under the browser's
// window.
LRESULT CMiniBrowser::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

void LoadInBrowser(CefRefPtr<CefBrowser> browser, const wchar_t* url) {
    browser->GetMainFrame()->LoadURL(CefString(url));
    // The browser's own window gets the Windows focus as well as the engine's focus call.
    if (HWND window = browser->GetHost()->GetWindowHandle()) ::SetFocus(window);
    browser->GetHost()->SetFocus(true);
}

void NavigateOrKeep(CefRefPtr<CefBrowser>& browser, CString& pending, const wchar_t* url) {
    if (!browser) {
        // Each call overwrites the last. A null address is kept as empty, which TakeArrivedBrowser
        // treats as nothing to load.
        pending = url ? url : L"";
        return;
    }
    LoadInBrowser(browser, url);
}

void TakeArrivedBrowser(CefRefPtr<CefBrowser>& browser, CString& pending, LPARAM lParam) {
    // Assigning to the CefRefPtr takes this window's own reference, as WM_BROWSER_AFTERCREATED
    // requires.
    browser = reinterpret_cast<CefBrowser*>(lParam);
    if (pending.IsEmpty()) return;
    // The address is moved out before loading, so the pending slot is already empty when the load
    // and focus calls run.
    CString kept = pending;
    pending.Empty();
    LoadInBrowser(browser, kept);
}

void CMiniBrowser::Navigate(const wchar_t* url, DWORD, const wchar_t*, const wchar_t*, const void*,
                            DWORD) {
    NavigateOrKeep(m_browser, m_pendingUrl, url);
}

void CMiniBrowser::Refresh() {
    if (m_browser) m_browser->ReloadIgnoreCache();
}

LRESULT CMiniBrowser::OnBrowserAfterCreated(WPARAM, LPARAM lParam) {
    TakeArrivedBrowser(m_browser, m_pendingUrl, lParam);
    return 0;
}

LRESULT CMiniBrowser::OnBrowserLoadEnd(WPARAM, LPARAM) {
    // Each finished load resends WM_SIZE so the browser window is fitted again.
    SendMessage(WM_SIZE, 0, 0);
    return 0;
}

// Returning 0 lets every navigation and redirect proceed.
LRESULT CMiniBrowser::OnBrowserBeforeBrowse(WPARAM, LPARAM) { return 0; }

LRESULT CMiniBrowser::OnBrowserBeforePopup(WPARAM wParam, LPARAM lParam) {
    const wchar_t* url = reinterpret_cast<const wchar_t*>(wParam);
    const wchar_t* frameName = reinterpret_cast<const wchar_t*>(lParam);

    CefURLParts current;
    // The current host comes from the focused frame. With no browser or no focused frame it is
    // empty, and host-less targets are then resolved against an empty host.
    CefRefPtr<CefFrame> focused = m_browser ? m_browser->GetFocusedFrame() : nullptr;
    CefParseURL(focused ? focused->GetURL() : CefString(), current);
    CefURLParts parsed;
    CefParseURL(CefString(url), parsed);

    PopupTarget target{U16(url), U16(frameName), parsed.host.ToString16(),
                       parsed.spec.ToString16()};
    // Without a browser the decision is kCancel, which returns 1.
    PopupDecision decision = DecidePopup(m_browser != nullptr, target, current.host.ToString16());
    switch (decision.route) {
        case PopupRoute::kCancel:
            return 1;
        case PopupRoute::kEnginePopup:
            return 0;
        case PopupRoute::kGameRequest:
            // The engine's popup is cancelled, and the game window is opened later from the render
            // process's reply.
            SendGameRequest(CefString(url), CefString(frameName));
            return 1;
        // Only a shell failure returns 0, and the engine then opens the popup itself.
        case PopupRoute::kExternal:
            // A refused address opens nowhere, not even in the engine.
            return OpenExternally(ToWide(decision.resolvedUrl).c_str()) == ExternalOpen::kFailed
                       ? 0
                       : 1;
    }
    return 1;
}

void CMiniBrowser::SendGameRequest(const CefString& url, const CefString& frameName) {
    // The render process answers with the activated element's title as the
    // caption (the page bridge), which comes back as WM_BROWSER_POPGAMEWINDOW.
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("PopGameWindow");
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    arguments->SetString(0, url);
    arguments->SetString(1, frameName);
    // m_browser is not null here, because DecidePopup picks kGameRequest only when a browser
    // exists.
    m_browser->SendProcessMessage(PID_RENDERER, message);
}

// The reply is read as [url, caption, frame name]; a null message or a missing index gives an
// empty string.
LRESULT CMiniBrowser::OnBrowserPopGameWindow(WPARAM wParam, LPARAM) {
    CefProcessMessage* message = reinterpret_cast<CefProcessMessage*>(wParam);
    CefRefPtr<CefListValue> arguments = message ? message->GetArgumentList() : nullptr;
    auto argument = [&](size_t index) {
        return arguments && index < arguments->GetSize() ? arguments->GetString(index).ToWString()
                                                         : std::wstring();
    };
    std::wstring url = argument(0);
    std::wstring caption = argument(1);
    // Both strings live until SendMessageW returns, which is as long as WM_OPEN_GAME needs them.
    // The login screen is then marked inactive; without a browser nothing is sent.
    if (m_browser) {
        ::SendMessageW(::GetParent(m_hWnd), WM_OPEN_GAME, reinterpret_cast<WPARAM>(url.c_str()),
                       reinterpret_cast<LPARAM>(caption.c_str()));
        g_loginScreenActive = 0;
    }
    return 1;
}
