/*
 * Hosts the game's engine browser in a document view, sharing the login panel's helpers for
 * creating the browser, fitting it and keeping a pending address. The view starts on about:blank.
 * Each finished load posts a SetCookieTask for the main frame's URL to the engine's IO thread and
 * refits the browser. Every popup goes to the external browser instead of the engine.
 */
#include "browser/Plover2View.h"

#include "app/Plover2App.h"
#include "browser/BrowserMessages.h"
#include "browser/ClientApp.h"
#include "browser/MiniBrowser.h"
#include "browser/SetCookieTask.h"

BEGIN_MESSAGE_MAP(CPlover2View, CView)
ON_MESSAGE(WM_CREATE, OnCreate)
ON_MESSAGE(WM_SIZE, OnSize)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
ON_MESSAGE(WM_BROWSER_AFTERCREATED, OnBrowserAfterCreated)
ON_MESSAGE(WM_BROWSER_LOADEND, OnBrowserLoadEnd)
ON_MESSAGE(WM_BROWSER_BEFOREPOPUP, OnBrowserBeforePopup)
END_MESSAGE_MAP()

LRESULT CPlover2View::OnCreate(WPARAM, LPARAM) {
    if (Default() == -1) return -1;
    RECT client;
    GetClientRect(&client);
    if (ClientApp* app = theApp.Client()) app->CreateBrowser(m_hWnd, client, L"about:blank");
    return 0;
}

void CPlover2View::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // If the browser has not arrived yet, the address is kept and loaded when
    // WM_BROWSER_AFTERCREATED comes.
    Navigate(L"about:blank");
}

LRESULT CPlover2View::OnSize(WPARAM, LPARAM) {
    Default();
    FitBrowserWindow(m_hWnd, m_browser);
    return 0;
}

LRESULT CPlover2View::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

void CPlover2View::Navigate(const wchar_t* url) { NavigateOrKeep(m_browser, m_pendingUrl, url); }

void CPlover2View::Refresh() {
    if (m_browser) m_browser->ReloadIgnoreCache();
}

LRESULT CPlover2View::OnBrowserAfterCreated(WPARAM, LPARAM lParam) {
    TakeArrivedBrowser(m_browser, m_pendingUrl, lParam);
    return 0;
}

LRESULT CPlover2View::OnBrowserLoadEnd(WPARAM, LPARAM) {
    // Whichever frame ended, the marker goes to the main frame's host.
    if (m_browser) CefPostTask(TID_IO, new SetCookieTask(m_browser->GetMainFrame()->GetURL()));
    SendMessage(WM_SIZE, 0, 0);
    return 0;
}

LRESULT CPlover2View::OnBrowserBeforePopup(WPARAM wParam, LPARAM) {
    // The game's popups always open outside, as they are; the engine never
    // opens one from a game view.
    OpenExternally(reinterpret_cast<const wchar_t*>(wParam));
    // The popup is cancelled even when the shell refuses or fails, so in those cases it opens
    // nowhere.
    return 1;
}
