#include "shell/PlayerQuestion.h"

#include "app/Plover2App.h"
#include "shell/BackgroundWnd.h"
#include "shell/LoginWnd.h"
#include "shell/TopWnd.h"

#include <vector>

namespace {
HWND Shown(const CWnd* window) {
    return window && window->m_hWnd && ::IsWindowVisible(window->m_hWnd) ? window->m_hWnd : nullptr;
}

bool InLoginStack(HWND window) {
    for (const CWnd* member : theApp.LoginScreen().Windows()) {
        if (member && member->m_hWnd &&
            (member->m_hWnd == window || ::IsChild(member->m_hWnd, window))) {
            return true;
        }
    }
    return false;
}

// Disables the lower windows of the login stack for as long as it lives;
// the question's owner is disabled by the message box itself.
class StackHold {
public:
    explicit StackHold(HWND owner) {
        LoginStack& stack = theApp.LoginScreen();
        if (!owner || owner != Shown(stack.Top())) return;
        for (const CWnd* lower : {static_cast<const CWnd*>(stack.Background()),
                                  static_cast<const CWnd*>(stack.Login())}) {
            if (lower && lower->m_hWnd && ::IsWindowEnabled(lower->m_hWnd)) {
                ::EnableWindow(lower->m_hWnd, FALSE);
                m_held.push_back(lower->m_hWnd);
            }
        }
    }
    ~StackHold() {
        for (HWND window : m_held) ::EnableWindow(window, TRUE);
    }
    StackHold(const StackHold&) = delete;
    StackHold& operator=(const StackHold&) = delete;

private:
    std::vector<HWND> m_held;
};
}  // namespace

HWND PlayerQuestion::Owner() {
    HWND active = ::GetActiveWindow();
    HWND main = AfxGetApp() ? AfxGetApp()->m_hMainWnd : nullptr;
    // A prompt or dialog being answered: the question is about it.
    if (active && active != main && !InLoginStack(active)) return active;
    if (main && ::IsWindowVisible(main)) return main;
    if (HWND top = Shown(theApp.LoginScreen().Top())) return top;
    return main;
}

int PlayerQuestion::Ask(LPCWSTR text, LPCWSTR caption, UINT type) {
    HWND owner = Owner();
    StackHold hold(owner);
    return ::MessageBoxW(owner, text, caption, type);
}
