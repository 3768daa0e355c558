// The game window's frame. It is the application's main window: created
// hidden at start-up, shown when the page opens the game. It has no system
// caption: it paints its own caption bar, edges and caption buttons from the
// image store and the layout, and its documents are the game's web panels.
#pragma once

#include "afx/Afx.h"
#include "shell/CaptionLayout.h"
#include "shell/FramePicture.h"

#include <cstdint>
#include <memory>
#include <vector>

// Posted by the frame to itself when a caption button click completes.
constexpr UINT WM_CAPTION_ACTION = WM_APP + 3;

namespace Gdiplus {
class FontFamily;
class Graphics;
}  // namespace Gdiplus

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The title is the game's, whatever document is active.
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Paints edges, caption bar and caption buttons over the whole window.
    void DrawFrame();
    // The game window's keys (F5) work in the game window only: keys typed
    // on the login screen or in a dialog go where they were typed.
    BOOL PreTranslateMessage(MSG* msg) override;

    int32_t m_pressedAction = 0;
    // The frame lost the activation since the last caption press.
    bool m_deactivatedSincePress = false;

protected:
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptionAction(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    // The update flow's download events and package check, handed to it.
    LRESULT OnDownloadEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnPackageChecked(WPARAM wParam, LPARAM lParam);
    void OnRefresh();
    void ConfirmSwitchAccount();
    void ConfirmReturnToServer();
    void ShowBossKeyDialog();
    DECLARE_MESSAGE_MAP()

private:
    LRESULT PressCaption(bool secondOfDoubleClick);
    void RunAction(int32_t action);
    void ShowMainMenu();
    void ToggleMaximize();
    bool Confirm(UINT textId);
    POINT CursorInWindow() const;
    void DrawBorders(Gdiplus::Graphics& graphics, int width, int height) const;
    void DrawCaptionPieces(Gdiplus::Graphics& graphics, int width) const;
    std::vector<CaptionButtonLook> CurrentButtonLooks(int width) const;
    int CaptionBottom(const std::vector<CaptionButtonLook>& looks) const;
    CaptionButtonsKey ButtonsKey(const std::vector<CaptionButtonLook>& looks) const;
    void DrawCaptionButtons(Gdiplus::Graphics& graphics,
                            const std::vector<CaptionButtonLook>& looks) const;
    const Gdiplus::FontFamily* LabelFamily() const;

    struct LabelFont;
    mutable std::unique_ptr<LabelFont> m_labelFont;
    std::unique_ptr<FramePicture> m_picture;
    // The quit question is open: a second close request (a double-click, the
    // taskbar) is the same question, not one more.
    bool m_quitQuestionOpen = false;
};
