// The application object: start-up and shutdown, the embedded resources, the
// layout model and the current game, and the switching between the login
// screen and the game window.
#pragma once

#include "afx/AfxGdiPlus.h"
#include "cef/CefBase.h"
#include "layout/LayoutConfig.h"
#include "services/UpdateFlow.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CBackgroundWnd;
class CDocument;
class CMultiDocTemplate;
class CPlover2View;
class CLoginWnd;
class CMainFrame;
class CTopWnd;
class CWinThread;
class ClientApp;

// 1 while the login screen is the current screen, 0 while the game window is.
extern int g_loginScreenActive;
// Set until the first message the application pre-translates.
extern int g_bossKeyPending;

class CPlover2App : public CWinApp {
public:
    CPlover2App();
    ~CPlover2App() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int ExitInstance() override;
    // Every framework message box is put to the player on the screen they
    // are on, above the windows it is about.
    int DoMessageBox(LPCWSTR text, UINT type, UINT helpId) override;

    // ---- Resources ---------------------------------------------------------
    // The layout description into m_layout, then every embedded picture into
    // the image store.
    void LoadResources();
    static std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(int id);
    // The resource's bytes followed by one zero byte; empty when absent.
    static std::vector<char> LoadXmlResource(int id);
    static std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromMemory(const void* bytes, size_t size);

    // ---- Layout ------------------------------------------------------------
    // Makes `name` the current game when the layout has it.
    void SelectGame(const std::u16string& name);
    const GameConfig* CurrentGame() const { return m_layout.FindGame(m_currentGame); }
    WebPanel* FindWeb(const std::u16string& window, const std::u16string& function);
    WebPanel* FindGameMainWeb(const std::u16string& function);
    static std::wstring TempPath();

    // ---- Screens -----------------------------------------------------------
    void ShowGameWindow(const std::u16string& url, const std::u16string& text);
    void OpenPanel(const std::u16string& name);
    void ReloadGamePage();
    void LogoutGamePage();
    void ShowLoginAfterLogout();
    void ReturnToServerPage();

    // ---- Updates -----------------------------------------------------------
    // Asks the current game's update server for the manifest; 1 when the
    // download started. The update flow takes it from there.
    int CheckForUpdate();
    void CreateDesktopShortcut();

    UpdateFlow m_updates;
    int m_updateServerIndex = 0;

    LayoutConfig m_layout;
    ULONG_PTR m_gdiplusToken = 0;
    std::u16string m_gameAddress;
    std::u16string m_serverText;
    std::u16string m_currentGame;
    CBackgroundWnd* m_pBackgroundWnd = nullptr;
    CLoginWnd* m_pLoginWnd = nullptr;
    CTopWnd* m_pTopWnd = nullptr;
    int m_cefInitialized = 0;
    CefRefPtr<ClientApp> m_clientApp;
    CMultiDocTemplate* m_pDocTemplate = nullptr;

protected:
    void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    void StartEngine();
    // The message that says why the engine did not start.
    static UINT EngineFailureText(int failure);
    bool StartPlatformServices();
    bool CreateMainFrame();
    bool AskMissingAddresses();
    bool HasLoginAndLogoutPanels();
    bool CreateLoginScreen();
    // Says on standard error and in a box that a start-up window could not
    // be made; FALSE, for InitInstance to fail with.
    static BOOL WindowsFailed(const char* which);
    void ShowLoginScreen();
    void HideLoginScreen();
    // The first document named `name` (letter case ignored), naming an
    // untitled one it meets on the way; null when there is none.
    CDocument* FindPanelDocument(const std::u16string& name);
    static CPlover2View* FirstView(CDocument* document);
    CPlover2View* ActiveView() const;
    void ShowLoginScreenAgain();
};

extern CPlover2App theApp;
