// The login screen's bottom window: the layout's sprites composed once into a
// layered window with per-pixel alpha. Every point of it drags the stack, and
// the stack is minimised and restored with it.
#pragma once

#include "shell/LoginStackWnd.h"

#include <cstdint>
#include <vector>

struct PlacedSprite {
    int32_t layer = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t image = 0;
};

class CBackgroundWnd : public CLoginStackWnd {
public:
    CBackgroundWnd() : CLoginStackWnd(130) {}
    BOOL OnInitDialog() override;

    std::vector<PlacedSprite> m_sprites;

protected:
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnRaiseUpperWindows(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LoadSprites();
    void RenderLayered();
    // Draws the sprites, in order, into a premultiplied 32-bit surface.
    void DrawSprites(void* bits, SIZE size) const;
    // Hides or shows the login and top windows with the minimised or
    // restored background, where the platform does not (Wine).
    void ShowUpperWindows(bool show);
    // Puts the login and top windows back above the background, in order.
    void RaiseUpperWindows();

    bool m_upperWindowsHidden = false;
};
