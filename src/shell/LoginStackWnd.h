// What the three windows of the login screen share: to a player they are
// one picture, so no key and no system command may take one of them away.
// Enter and Escape do nothing on the windows and their picture buttons (keys
// for the login page reach the page untouched), the close command (Alt+F4,
// the taskbar) asks the game window whether to quit, and nothing maximises
// them.
#pragma once

#include "afx/Afx.h"

class CLoginStackWnd : public CDialog {
public:
    explicit CLoginStackWnd(UINT templateId) : CDialog(templateId) {}

    // A modeless window of the stack is never ended by a key.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcLButtonDblClk(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
