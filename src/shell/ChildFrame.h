// A document window of the game window: always maximised inside the frame,
// never bringing the frame's menu bar back, and never closed on its own (a
// panel lives as long as the game window).
#pragma once

#include "afx/Afx.h"

class CChildFrame : public CMDIChildWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void ActivateFrame(int showCommand = -1) override;

protected:
    LRESULT OnMdiActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
