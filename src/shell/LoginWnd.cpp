/*
 * Sets up the login screen's middle window. On init it installs the StackFollower for its owner,
 * starts a single connectivity check, makes itself colour-keyed and builds browser panels from the
 * current game's login layout. RebuildPanels always destroys the old panels before building, and
 * it keeps every layout panel in m_panels, although only those shown on the login screen get a
 * CMiniBrowser. The page's game request arrives as WM_OPEN_GAME carrying two wide strings, and it
 * is handed to the application.
 */
#include "shell/LoginWnd.h"

#include "app/Plover2App.h"
#include "browser/HostMessages.h"
#include "browser/MiniBrowser.h"
#include "res/resource.h"
#include "shell/StackFollower.h"

#include <wininet.h>

namespace {
// One follower for the whole process, reached from the plain window procedure below.
StackFollower g_backgroundFollower;
// File-scope, so it is shared by every login window: only the first erase in the process passes
// through.
bool g_firstLoginErase = true;
constexpr UINT_PTR kConnectivityTimer = 2;

// The window procedure has no object, so it forwards to the global follower.
LRESULT CALLBACK FollowBackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_backgroundFollower.Handle(window, message, wParam, lParam);
}

std::u16string TextOrEmpty(WPARAM text) { return ToU16(reinterpret_cast<const wchar_t*>(text)); }
}  // namespace

void MakeColourKeyed(CWnd& window) {
    window.ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(window.m_hWnd, GetSysColor(COLOR_BTNFACE), 0, LWA_COLORKEY);
}

BEGIN_MESSAGE_MAP(CLoginWnd, CLoginStackWnd)
ON_MESSAGE(WM_OPEN_GAME, OnOpenGame)
ON_MESSAGE(WM_TIMER, OnTimer)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_MAP()

CLoginWnd::CLoginWnd() : CLoginStackWnd(IDD_LOGIN) {}

CLoginWnd::~CLoginWnd() { DestroyPanels(); }

BOOL CLoginWnd::OnInitDialog() {
    CLoginStackWnd::OnInitDialog();
    g_backgroundFollower.Install(::GetWindow(m_hWnd, GW_OWNER), m_hWnd, FollowBackgroundProc);
    // A 2000 ms timer that OnTimer kills on its first firing, so the check runs once.
    SetTimer(kConnectivityTimer, 2000);
    MakeColourKeyed(*this);
    // Panels are built last because RebuildPanels also resizes the window to the layout's size.
    RebuildPanels();
    return TRUE;
}

void CLoginWnd::DestroyPanels() {
    for (LoginPanel& panel : m_panels) {
        // The window is destroyed before the object that owns it is released.
        if (panel.host) {
            panel.host->DestroyWindow();
            panel.host.reset();
        }
    }
    m_panels.clear();
}

void CLoginWnd::RebuildPanels() {
    DestroyPanels();
    const GameConfig* game = theApp.CurrentGame();
    if (!game) return;
    for (const WebPanel& web : game->login.webs) {
        LoginPanel panel;
        panel.rect = web.rect;
        panel.l = web.l;
        panel.t = web.t;
        panel.r = web.r;
        panel.b = web.b;
        panel.url = web.url;
        panel.flag = web.flag;
        panel.function = web.function;
        // Panels that are not shown keep their layout data but get no browser.
        if (web.ShownOnLoginScreen()) {
            auto host = std::make_unique<CMiniBrowser>();
            host->SetMargins(web.l, web.t, web.r, web.b);
            RECT rect = {web.rect.left, web.rect.top, web.rect.right, web.rect.bottom};
            // Each browser gets a fresh child id counting up from 5000; the ids are not reused
            // after a rebuild.
            host->Create(L"", WS_CHILD | WS_VISIBLE, rect, this,
                         static_cast<UINT>(m_nextPanelId++));
            host->Navigate(ToWide(web.url).c_str());
            host->ShowWindow(SW_SHOW);
            host->UpdateWindow();
            panel.host = std::move(host);
        }
        m_panels.push_back(std::move(panel));
    }
    // Only the size changes; position, z order and activation stay as they are.
    SetWindowPos(nullptr, 0, 0, game->login.width, game->login.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLoginWnd::ReloadPanels() {
    for (LoginPanel& panel : m_panels) {
        // A panel without a browser, or whose browser window is gone, is skipped.
        if (panel.host && panel.host->m_hWnd) panel.host->Refresh();
    }
}

LRESULT CLoginWnd::OnOpenGame(WPARAM wParam, LPARAM lParam) {
    std::u16string url = TextOrEmpty(wParam);
    // lParam carries the caption text, which is read through the same conversion as the url.
    std::u16string caption = TextOrEmpty(static_cast<WPARAM>(lParam));
    theApp.ShowGameWindow(url, caption);
    return 0;
}

LRESULT CLoginWnd::OnTimer(WPARAM wParam, LPARAM) {
    // Every timer of this window fires once.
    KillTimer(wParam);
    if (wParam == kConnectivityTimer) CheckConnectivity();
    return Default();
}

void CLoginWnd::CheckConnectivity() {
    DWORD flags = 0;
    // Only the connected result matters here; the flags are filled in but never read.
    BOOL connected = InternetGetConnectedState(&flags, 0);
    if (!connected) AfxMessageBox(IDS_NETWORK_FAILED, MB_OK);
}

// HTTRANSPARENT sends the mouse to the window beneath, so clicks outside the browser panels pass
// through this window.
LRESULT CLoginWnd::OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }

LRESULT CLoginWnd::OnEraseBkgnd(WPARAM, LPARAM) {
    // The first erase paints the colour key; later ones would only flicker.
    if (g_firstLoginErase) {
        g_firstLoginErase = false;
        return Default();
    }
    return TRUE;
}
