/*
 * Keeps the one application object and the resource module in file-scope globals, which the Afx
 * lookup functions read. AttachInstance fills the instance fields before InitInstance, and sets
 * the resource module only when none was set before it. File New goes through the first document
 * template and records whether it failed. Message boxes take as owner the active window, else a
 * visible main window, and take the application's title as caption.
 */
#include "afx/Afx.h"

namespace {
// Set by the most recent CWinApp constructor, and cleared only when that same object is destroyed.
CWinApp* g_app = nullptr;
// Null until set; AfxGetResourceHandle then falls back to the instance handle.
HINSTANCE g_resources = nullptr;
}  // namespace

CWinApp::CWinApp(LPCWSTR appName) : m_appName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.emplace_back(docTemplate); }

// Every command line parses to File New; the command-line text is not read here.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    info.m_nShellCommand = CCommandLineInfo::FileNew;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    // Any other command counts as success without doing anything.
    if (info.m_nShellCommand != CCommandLineInfo::FileNew) return TRUE;
    OnFileNew();
    return !m_lastFileNewFailed;
}

void CWinApp::OnFileNew() {
    CDocTemplate* docTemplate = FirstDocTemplate();
    // With no template, or when opening the new document fails, the flag makes ProcessShellCommand
    // return false.
    m_lastFileNewFailed = !docTemplate || !docTemplate->OpenDocumentFile(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

void CWinApp::AttachInstance(HINSTANCE instance, LPWSTR commandLine, int showCommand) {
    m_hInstance = instance;
    m_lpCmdLine = commandLine;
    m_nCmdShow = showCommand;
    m_nThreadID = GetCurrentThreadId();
    // A resource handle set before this call is kept, so resources can come from another module.
    if (!g_resources) g_resources = instance;
    if (m_appName.IsEmpty()) m_appName.LoadString(AFX_IDS_APP_TITLE);
}

void CWinApp::SetRegistryKey(LPCWSTR key) { m_registryKey = key; }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() {
    // Before AttachInstance has run, this falls back to the executable's own module.
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE resources) { g_resources = resources; }

// Picks the box's owner: this thread's active window first, else the main window if it is visible,
// else no owner.
static HWND MessageBoxOwner() {
    HWND active = GetActiveWindow();
    if (active) return active;
    HWND main = g_app ? g_app->m_hMainWnd : nullptr;
    return main && IsWindowVisible(main) ? main : nullptr;
}

int CWinApp::DoMessageBox(LPCWSTR text, UINT type, UINT helpId) {
    (void)helpId;
    CString caption = m_appName;
    // An empty application name still gives a caption, taken from the title string.
    if (caption.IsEmpty()) caption.LoadString(AFX_IDS_APP_TITLE);
    return MessageBoxW(MessageBoxOwner(), text, caption, type);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId) {
    // Goes through the application's override when an application exists; without one it does what
    // the base DoMessageBox does.
    if (g_app) return g_app->DoMessageBox(text, type, helpId);
    CString caption;
    caption.LoadString(AFX_IDS_APP_TITLE);
    return MessageBoxW(MessageBoxOwner(), text, caption, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text, type, helpId);
}
