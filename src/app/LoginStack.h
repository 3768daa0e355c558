// The login screen's three windows, bottom to top: the background with the
// pictures, the login window with the panels, the top window with the
// buttons. Owned here from their creation to the end of the client.
#pragma once

#include <array>
#include <memory>

class CBackgroundWnd;
class CLoginWnd;
class CTopWnd;
class CWnd;

class LoginStack {
public:
    LoginStack();
    ~LoginStack();
    LoginStack(const LoginStack&) = delete;
    LoginStack& operator=(const LoginStack&) = delete;

    // The background, owned by `owner` and titled with the game's name; false
    // when the window could not be made.
    bool CreateBackground(CWnd* owner);
    // The login window above the background, the top window above it.
    bool CreateUpper();

    // All three shown, bottom first, the background centred on the screen.
    void Show();
    void Hide();
    // Back from the game window: shown again, the background last.
    void ShowAgain();

    CBackgroundWnd* Background() const { return m_background.get(); }
    CLoginWnd* Login() const { return m_login.get(); }
    CTopWnd* Top() const { return m_top.get(); }
    // The three, bottom first; null for one not made.
    std::array<CWnd*, 3> Windows() const;

private:
    // Declared bottom first: destroyed top first.
    std::unique_ptr<CBackgroundWnd> m_background;
    std::unique_ptr<CLoginWnd> m_login;
    std::unique_ptr<CTopWnd> m_top;
};
