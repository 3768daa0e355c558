/*
 * Runs the client's start-up, its screen switches and its shutdown. InitInstance follows a fixed
 * order: engine, services, registry key, resources and current game, document template and main
 * frame, login background, page checks and address prompts, upper login windows, then the shell
 * command. Panels are documents found by title, and g_loginScreenActive gates the hotkey.
 * ExitInstance releases the engine's application object before shutting the engine down.
 */
#include "app/Plover2App.h"

#include "app/AboutDlg.h"
#include "app/DebugDialog.h"
#include "app/DebugDialog2.h"
#include "app/EngineStart.h"
#include "app/ImageManager.h"
#include "app/Plover2Doc.h"
#include "app/ResourceLoader.h"
#include "browser/ClientApp.h"
#include "browser/Plover2View.h"
#include "cef/CefProcess.h"
#include "text/TextCodec.h"
#include "res/resource.h"
#include "services/DesktopShortcut.h"
#include "services/Hotkey.h"
#include "services/StderrLine.h"
#include "shell/BackgroundWnd.h"
#include "shell/ChildFrame.h"
#include "shell/LoginWnd.h"
#include "shell/MainFrame.h"
#include "shell/PlayerQuestion.h"

#include <cstdlib>

int g_loginScreenActive = 0;
// Starts at 1, so the first message pre-translated restores the saved hotkey.
int g_bossKeyPending = 1;

namespace {
// The profile's registry key; the client stores nothing there itself.
constexpr wchar_t kVendorDomain[] = L"vantor.example";
constexpr DWORD kMainFrameStyle = 0x00CF8000;  // overlapped window, title from the document
}  // namespace

BEGIN_MESSAGE_MAP(CPlover2App, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CPlover2App::CPlover2App() = default;

CPlover2App::~CPlover2App() {
    // The engine's only shutdown when start-up ended at an address prompt;
    // after ExitInstance it has nothing left to do.
    cef_shutdown();
}

BOOL CPlover2App::InitInstance() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    m_clientApp = new ClientApp();
    // An engine sub-process ends here, through ExitInstance, with exit code 0.
    if (cef_execute_process(CefMainArgs(m_hInstance), m_clientApp.get(), nullptr) >= 0) {
        return FALSE;
    }
    StartEngine();
    // Without the engine no page can ever show: the player is told why
    // instead of being left on a screen of empty panels.
    if (!m_cefInitialized) {
        // The failure code comes from the engine, and EngineStart maps it to the message id.
        AfxMessageBox(EngineStart::FailureText(cef_get_initialize_failure()), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!m_services.Start()) return FALSE;
    SetRegistryKey(kVendorDomain);
    LoadResources();
    // With no games, m_currentGame stays empty and the panel check below reports the missing game.
    if (!m_layout.games.empty()) SelectGame(m_layout.games.begin()->first);
    // Kept so that FindPanelDocument and LogoutGamePage can walk its documents.
    m_pDocTemplate = new CMultiDocTemplate(IDR_PLOVER2TYPE, AfxFactory<CPlover2Doc>(),
                                           AfxFactory<CChildFrame>(), AfxFactory<CPlover2View>());
    AddDocTemplate(m_pDocTemplate);
    // The main frame must come before the login background, which it owns.
    if (!CreateMainFrame()) return WindowsFailed("game");
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);

    if (!m_loginStack.CreateBackground(CWnd::FromHandle(m_hMainWnd))) {
        return WindowsFailed("login background");
    }

    // The check has already shown its own box saying what is missing, so no window-failure message
    // follows.
    if (!HasLoginAndLogoutPanels()) return FALSE;
    if (!AskMissingAddresses()) return WindowsFailed("address prompt");
    CreateDesktopShortcut();

    if (!m_loginStack.CreateUpper()) return WindowsFailed("login");
    // Set before the windows show, so a hotkey is ignored while the login screen is up.
    g_loginScreenActive = 1;
    m_loginStack.Show();
    if (!ProcessShellCommand(commandLine)) return WindowsFailed("game panel");
    CheckForUpdate();
    return TRUE;
}

void CPlover2App::StartEngine() {
    CString cachePath;
    // GetTempPathW's result ends with a backslash, so the cache folder sits directly in the temp
    // directory. An empty temp path gives a relative folder name instead.
    cachePath.Format(L"%scache_vantor", TempPath().c_str());
    m_cefInitialized = EngineStart::Start(m_hInstance, m_clientApp.get(), cachePath.Str());
}

bool CPlover2App::CreateMainFrame() {
    CMainFrame* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, kMainFrameStyle)) {
        // No window was made, so nothing else will free the frame.
        delete frame;
        return false;
    }
    m_hMainWnd = frame->m_hWnd;
    // The update flow is handed the main window as soon as it exists.
    m_updates.SetWindow(m_hMainWnd);
    return true;
}

bool CPlover2App::HasLoginAndLogoutPanels() {
    // Start-up needs both pages; a layout without them cannot show anything
    // useful, so say what is missing and end.
    UINT missing = 0;
    // Checked in this order, and only the first missing item is reported.
    if (!CurrentGame()) {
        missing = IDS_LAYOUT_NO_GAME;
    } else if (!FindWeb(u"login", u"login")) {
        missing = IDS_LAYOUT_NO_LOGIN;
    } else if (!FindWeb(u"gamemain", u"logout")) {
        missing = IDS_LAYOUT_NO_LOGOUT;
    }
    if (missing) AfxMessageBox(missing, MB_OK | MB_ICONERROR);
    return missing == 0;
}

// Asks for the address of an unconfigured panel; cancelling ends the
// process at once, without ExitInstance. False when the prompt could not be
// shown at all.
template <class Prompt>
static bool AskAddress(WebPanel* panel) {
    // A null panel, or one that already has an address, needs no prompt.
    if (!panel || panel->HasAddress()) return true;
    std::u16string entered;
    {
        Prompt prompt;
        const INT_PTR answer = prompt.DoModal();
        // -1 means the dialog could not be shown at all, and InitInstance then reports the address
        // prompt window.
        if (answer == -1) return false;
        // Any answer other than OK, such as cancel, ends the process with code 0.
        if (answer != IDOK) std::exit(0);
        entered = ToU16(prompt.m_text.Str());
    }
    panel->url = entered;
    panel->flag = 1;
    return true;
}

bool CPlover2App::AskMissingAddresses() {
    // The && means the logout prompt only runs after the login prompt succeeds.
    return AskAddress<CDebugDialog>(FindWeb(u"login", u"login")) &&
           AskAddress<CDebugDialog2>(FindWeb(u"gamemain", u"logout"));
}

BOOL CPlover2App::WindowsFailed(const char* which) {
    // Without a display (or with a display driver not ready yet) Wine makes
    // no window at all, so the sentence goes to standard error first; the
    // box follows wherever one can still be shown.
    StderrLine(std::string("Plover2: the ") + which +
               " window could not be created (is a display available?); the client ends.");
    AfxMessageBox(IDS_WINDOW_FAILED, MB_OK | MB_ICONSTOP);
    return FALSE;
}

BOOL CPlover2App::PreTranslateMessage(MSG* msg) {
    // The saved boss key is registered on the first message the pump sees,
    // which may be inside an address prompt's modal loop.
    if (g_bossKeyPending) {
        g_bossKeyPending = 0;
        Hotkey().Restore();
    }
    BOOL handled = CWinApp::PreTranslateMessage(msg);
    // The hotkey toggles only on the game screen, whatever the base class did with the message.
    if (g_loginScreenActive == 0 && msg->message == WM_HOTKEY) Hotkey().Toggle();
    return handled;
}

int CPlover2App::ExitInstance() {
    if (m_cefInitialized) {
        m_cefInitialized = 0;
        // The local copy and the two nulls drop every reference held here, so the application
        // object is released before cef_shutdown runs.
        CefRefPtr<ClientApp> released = m_clientApp;
        m_clientApp = nullptr;
        released = nullptr;
        cef_shutdown();
    }
    m_updates.LaunchUpdater();
    // Pictures are cleared before the services stop, because GDI+ has to outlive every picture.
    CImageManager::Instance().Clear();
    m_services.Stop();
    return 0;
}

int CPlover2App::DoMessageBox(LPCWSTR text, UINT type, UINT) {
    return PlayerQuestion::Ask(text, m_appName, type);
}

void CPlover2App::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

std::wstring CPlover2App::TempPath() {
    wchar_t path[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminator, or the size needed when the path
    // does not fit. A 300-character path returns 301 and gives an empty string, as does a failure
    // returning 0.
    DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length <= MAX_PATH ? length : 0);
}

// ---- Screens -------------------------------------------------------------

CDocument* CPlover2App::FindPanelDocument(const std::u16string& name) {
    if (!m_pDocTemplate) return nullptr;
    std::wstring wanted = ToWide(name);
    for (CDocument* document : m_pDocTemplate->Documents()) {
        // An untitled document takes the wanted name; this is how OpenPanel's lookup names the
        // panel OnFileNew just made. Any untitled document met first gets the name, whatever is
        // being searched for.
        if (document->GetTitle().IsEmpty()) document->SetTitle(wanted.c_str());
        if (document->GetTitle().CompareNoCase(wanted.c_str()) == 0) return document;
    }
    return nullptr;
}

CPlover2View* CPlover2App::FirstView(CDocument* document) {
    return document ? static_cast<CPlover2View*>(document->GetFirstView()) : nullptr;
}

CPlover2View* CPlover2App::ActiveView() const {
    CMainFrame* frame = static_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hMainWnd));
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? static_cast<CPlover2View*>(child->GetActiveView()) : nullptr;
}

static void ActivateMaximised(CView* view) {
    if (CWnd* parent = view ? view->GetParent() : nullptr) {
        // The dynamic_cast skips a parent that is not an MDI child frame.
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(parent->m_hWnd))) {
            frame->ActivateFrame(SW_SHOWMAXIMIZED);
        }
    }
}

void CPlover2App::ShowGameWindow(const std::u16string& url, const std::u16string& text) {
    CDocument* game = FindPanelDocument(u"game");
    // Without a game document, the login screen stays as it is.
    if (!game) return;
    if (CPlover2View* view = FirstView(game)) {
        m_gameAddress = url;
        m_serverText = text;
        view->Navigate(ToWide(m_gameAddress).c_str());
        ActivateMaximised(view);
    }
    m_loginStack.Hide();
    CWnd* frame = CWnd::FromHandle(m_hMainWnd);
    frame->CenterWindow();
    frame->ShowWindow(SW_MAXIMIZE);
    ::SetActiveWindow(m_hMainWnd);
    ::SetForegroundWindow(m_loginStack.Background()->m_hWnd);
}

void CPlover2App::OpenPanel(const std::u16string& name) {
    if (CDocument* existing = FindPanelDocument(name)) {
        // A panel that is already open is only brought forward, not reloaded.
        ActivateMaximised(FirstView(existing));
        return;
    }
    OnFileNew();
    CPlover2View* view = FirstView(FindPanelDocument(name));
    if (!view) return;
    if (CurrentGame()) {
        // A new panel loads a page only when the current game's main window lists a panel by that
        // name.
        if (WebPanel* panel = FindGameMainWeb(name)) view->Navigate(ToWide(panel->url).c_str());
    }
    ActivateMaximised(view);
}

void CPlover2App::ReloadGamePage() {
    if (CPlover2View* view = ActiveView()) {
        view->Navigate(ToWide(m_gameAddress).c_str());
        view->Refresh();
    }
}

void CPlover2App::LogoutGamePage() {
    if (m_pDocTemplate) {
        for (CDocument* document : m_pDocTemplate->Documents()) {
            CPlover2View* view = FirstView(document);
            // Only documents titled game, ignoring case, are sent to the logout page.
            if (!view || document->GetTitle().CompareNoCase(L"game") != 0) continue;
            WebPanel* panel = CurrentGame() ? FindGameMainWeb(u"logout") : nullptr;
            if (panel) view->Navigate(ToWide(panel->url).c_str());
        }
    }
    g_loginScreenActive = 1;
}

void CPlover2App::ShowLoginScreenAgain() {
    if (CPlover2View* view = ActiveView()) {
        // The blank page replaces the game page before the frame is hidden.
        view->Navigate(L"about:blank");
        view->Refresh();
    }
    ::ShowWindow(m_hMainWnd, SW_HIDE);
    m_loginStack.ShowAgain();
}

void CPlover2App::ShowLoginAfterLogout() {
    ShowLoginScreenAgain();
    m_loginStack.Login()->RebuildPanels();
    g_loginScreenActive = 1;
}

void CPlover2App::ReturnToServerPage() {
    ShowLoginScreenAgain();
    m_loginStack.Login()->ReloadPanels();
    g_loginScreenActive = 1;
}

void CPlover2App::LoadResources() { ResourceLoader::LoadResources(m_layout); }

void CPlover2App::SelectGame(const std::u16string& name) {
    // An unknown name leaves the current game as it was.
    if (m_layout.games.count(name)) m_currentGame = name;
}

WebPanel* CPlover2App::FindWeb(const std::u16string& window, const std::u16string& function) {
    return m_layout.FindWeb(m_currentGame, window, function);
}

WebPanel* CPlover2App::FindGameMainWeb(const std::u16string& function) {
    return m_layout.FindGameMainWeb(m_currentGame, function);
}

// ---- Updates -------------------------------------------------------------

int CPlover2App::CheckForUpdate() {
    return m_updates.CheckForUpdate(CurrentGame(), m_updateServerIndex);
}

void CPlover2App::CreateDesktopShortcut() {
    // Nothing is printed unless the shortcut was actually made.
    if (!::CreateDesktopShortcut(ToWide(m_currentGame))) return;
    CString created;
    created.LoadString(IDS_SHORTCUT_CREATED);
    std::fputs((Utf16ToUtf8(ToU16(created.Str())) + "\n").c_str(), stdout);
    std::fflush(stdout);
}
