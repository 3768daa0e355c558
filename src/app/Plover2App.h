// The application object: start-up and shutdown, the layout model and the
// current game, and the switching between the login screen and the game
// window. The engine's start, the system services, the resources and the
// login windows each have an owner of their own.
#pragma once

#include "afx/AfxGdiPlus.h"
#include "cef/CefBase.h"
#include "layout/LayoutConfig.h"
#include "app/LoginStack.h"
#include "app/PlatformServices.h"
#include "services/UpdateFlow.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CMultiDocTemplate;
class CPlover2View;
class CMainFrame;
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

    // The layout description and every embedded picture.
    void LoadResources();

    // ---- Layout ------------------------------------------------------------
    const LayoutConfig& Layout() const { return m_layout; }
    // Makes `name` the current game when the layout has it.
    void SelectGame(const std::u16string& name);
    const std::u16string& CurrentGameName() const { return m_currentGame; }
    const GameConfig* CurrentGame() const { return m_layout.FindGame(m_currentGame); }
    WebPanel* FindWeb(const std::u16string& window, const std::u16string& function);
    WebPanel* FindGameMainWeb(const std::u16string& function);
    static std::wstring TempPath();

    // ---- Screens -----------------------------------------------------------
    LoginStack& LoginScreen() { return m_loginStack; }
    void ShowGameWindow(const std::u16string& url, const std::u16string& text);
    // The server's name the game caption shows.
    const std::u16string& ServerText() const { return m_serverText; }
    void SetServerText(const std::u16string& text) { m_serverText = text; }
    void OpenPanel(const std::u16string& name);
    void ReloadGamePage();
    void LogoutGamePage();
    void ShowLoginAfterLogout();
    void ReturnToServerPage();

    // ---- Engine and updates ------------------------------------------------
    // The engine's application object; null once the engine is shut down.
    ClientApp* Client() const { return m_clientApp.get(); }
    UpdateFlow& Updates() { return m_updates; }
    // Asks the current game's update server for the manifest; 1 when the
    // download started. The update flow takes it from there.
    int CheckForUpdate();

protected:
    void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    void StartEngine();
    bool CreateMainFrame();
    bool AskMissingAddresses();
    bool HasLoginAndLogoutPanels();
    // Says on standard error and in a box that a start-up window could not
    // be made; FALSE, for InitInstance to fail with.
    static BOOL WindowsFailed(const char* which);
    void CreateDesktopShortcut();
    // The first document named `name` (letter case ignored), naming an
    // untitled one it meets on the way; null when there is none.
    CDocument* FindPanelDocument(const std::u16string& name);
    static CPlover2View* FirstView(CDocument* document);
    CPlover2View* ActiveView() const;
    void ShowLoginScreenAgain();

    PlatformServices m_services;
    UpdateFlow m_updates;
    int m_updateServerIndex = 0;
    LayoutConfig m_layout;
    std::u16string m_gameAddress;
    std::u16string m_serverText;
    std::u16string m_currentGame;
    int m_cefInitialized = 0;
    CefRefPtr<ClientApp> m_clientApp;
    // After the engine's application object: the windows go first.
    LoginStack m_loginStack;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
};

extern CPlover2App theApp;
