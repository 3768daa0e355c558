/*
 * Creates, shows and hides the three login windows as one stack. CreateBackground must run before
 * CreateUpper, because each window is owned by the one beneath it. Show and ShowAgain differ only
 * in the order they show the windows and in the centring.
 */
#include "app/LoginStack.h"

#include "res/resource.h"
#include "shell/BackgroundWnd.h"
#include "shell/LoginWnd.h"
#include "shell/TopWnd.h"

namespace {
constexpr DWORD kBackgroundExtraStyles = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}  // namespace

LoginStack::LoginStack() = default;
LoginStack::~LoginStack() = default;

bool LoginStack::CreateBackground(CWnd* owner) {
    m_background = std::make_unique<CBackgroundWnd>();
    if (!m_background->Create(IDD_BACKGROUND, owner)) return false;
    // Adds the system menu and the minimise and maximise boxes to the dialog's style.
    m_background->ModifyStyle(0, kBackgroundExtraStyles);
    CString title;
    title.LoadString(IDS_GAME_TITLE);
    m_background->SetWindowText(title);
    return true;
}

bool LoginStack::CreateUpper() {
    m_login = std::make_unique<CLoginWnd>();
    // The background must already exist, because it becomes the login window's owner.
    if (!m_login->Create(IDD_LOGIN, m_background.get())) return false;
    m_top = std::make_unique<CTopWnd>();
    return m_top->Create(IDD_TOP, m_login.get()) != FALSE;
}

std::array<CWnd*, 3> LoginStack::Windows() const {
    return {m_background.get(), m_login.get(), m_top.get()};
}

void LoginStack::Show() {
    for (CWnd* window : Windows()) {
        window->ShowWindow(SW_SHOW);
        window->UpdateWindow();
    }
    m_background->CenterWindow();
}

void LoginStack::Hide() {
    for (CWnd* window : Windows()) {
        // Tolerates null entries, so Hide also works on a partly built stack.
        if (window) window->ShowWindow(SW_HIDE);
    }
}

void LoginStack::ShowAgain() {
    for (CWnd* window : {static_cast<CWnd*>(m_login.get()), static_cast<CWnd*>(m_top.get()),
                         static_cast<CWnd*>(m_background.get())}) {
        window->ShowWindow(SW_SHOW);
        window->UpdateWindow();
    }
}
