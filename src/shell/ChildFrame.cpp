#include "shell/ChildFrame.h"

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_MESSAGE(WM_MDIACTIVATE, OnMdiActivate)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
END_MESSAGE_MAP()

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.style &= ~static_cast<DWORD>(FWS_ADDTOTITLE);
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CChildFrame::ActivateFrame(int) { CMDIChildWnd::ActivateFrame(SW_SHOWMAXIMIZED); }

LRESULT CChildFrame::OnMdiActivate(WPARAM, LPARAM) {
    LRESULT result = Default();
    if (HWND main = AfxGetApp()->m_hMainWnd) ::SetMenu(main, nullptr);
    return result;
}

LRESULT CChildFrame::OnSysCommand(WPARAM wParam, LPARAM) {
    // Ctrl+F4, the document windows' close key, would take a panel away for
    // good: the tabs only ever show panels, they never make one again.
    if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
    return Default();
}
