#include "shell/BackgroundWnd.h"

#include "afx/AfxGdiPlus.h"
#include "handles/ScopedGdi.h"
#include "app/ImageManager.h"
#include "app/Plover2App.h"
#include "res/resource.h"
#include "shell/LoginWnd.h"
#include "shell/TopWnd.h"

#include <algorithm>

namespace {
// Posted to itself: the upper windows go back above it.
constexpr UINT kRaiseUpperWindows = WM_APP + 0x40;
}  // namespace

BEGIN_MESSAGE_MAP(CBackgroundWnd, CLoginStackWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_SIZE, OnSize)
ON_MESSAGE(kRaiseUpperWindows, OnRaiseUpperWindows)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
END_MESSAGE_MAP()

BOOL CBackgroundWnd::OnInitDialog() {
    CLoginStackWnd::OnInitDialog();
    HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    LoadSprites();
    return TRUE;
}

void CBackgroundWnd::LoadSprites() {
    const GameConfig* game = theApp.CurrentGame();
    if (!game) return;
    for (const SpriteItem& sprite : game->login.sprites) {
        PlacedSprite placed;
        placed.layer = sprite.layer;
        placed.image = sprite.image;
        if (Gdiplus::Bitmap* picture = CImageManager::Instance().Find(sprite.image)) {
            placed.left = sprite.x;
            placed.top = sprite.y;
            placed.right = sprite.x + static_cast<int32_t>(picture->GetWidth());
            placed.bottom = sprite.y + static_cast<int32_t>(picture->GetHeight());
        }
        m_sprites.push_back(placed);
    }
    std::stable_sort(
        m_sprites.begin(), m_sprites.end(),
        [](const PlacedSprite& a, const PlacedSprite& b) { return a.layer < b.layer; });
    SetWindowPos(nullptr, 0, 0, game->login.width, game->login.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RenderLayered();
}

void CBackgroundWnd::RenderLayered() {
    RECT bounds;
    GetWindowRect(&bounds);
    POINT position = {bounds.left, bounds.top};
    SIZE size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (size.cx <= 0 || size.cy <= 0) return;

    // A top-down 32-bit DIB that GDI+ draws into directly as premultiplied
    // ARGB: exactly the layout UpdateLayeredWindow takes.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ScopedScreenDC screen;
    ScopedMemoryDC memory(screen.get());
    void* bits = nullptr;
    ScopedGdiObject surface(
        CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!surface.get() || !bits || !memory.get()) return;
    ScopedSelectObject selected(memory.get(), surface.get());
    DrawSprites(bits, size);

    ModifyStyleEx(0, WS_EX_LAYERED);
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(m_hWnd, screen.get(), &position, &size, memory.get(), &origin, 0, &blend,
                        ULW_ALPHA);
}

void CBackgroundWnd::DrawSprites(void* bits, SIZE size) const {
    Gdiplus::Bitmap canvas(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB,
                           static_cast<BYTE*>(bits));
    Gdiplus::Graphics graphics(&canvas);
    for (const PlacedSprite& sprite : m_sprites) {
        Gdiplus::Bitmap* picture = CImageManager::Instance().Find(sprite.image);
        if (!picture) continue;
        int width = sprite.right - sprite.left;
        int height = sprite.bottom - sprite.top;
        graphics.DrawImage(picture, Gdiplus::Rect(sprite.left, sprite.top, width, height), 0, 0,
                           width, height, Gdiplus::UnitPixel);
    }
}

LRESULT CBackgroundWnd::OnNcHitTest(WPARAM, LPARAM) { return HTCAPTION; }

LRESULT CBackgroundWnd::OnSize(WPARAM wParam, LPARAM) {
    LRESULT result = Default();
    if (wParam == SIZE_MINIMIZED) {
        ShowUpperWindows(false);
    } else if (m_upperWindowsHidden) {
        ShowUpperWindows(true);
        // The restore activates the background after this; under Wine that
        // lifts it over the upper windows, which go back above it then.
        PostMessage(kRaiseUpperWindows);
    }
    return result;
}

LRESULT CBackgroundWnd::OnNcLButtonDown(WPARAM wParam, LPARAM lParam) {
    // The drag without the activation the system would give first: under
    // Wine, activating the background lifts it over the login page and the
    // buttons, and the stack no longer looks or clicks as one.
    if (wParam == HTCAPTION) return SendMessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    return Default();
}

void CBackgroundWnd::RaiseUpperWindows() {
    // Wine lifts a window over the others on the screen when it shows it as
    // the first visible window, not when it raises one that is first already;
    // so both are hidden, then shown again in order.
    LoginStack& stack = theApp.LoginScreen();
    CWnd* upper[] = {stack.Login(), stack.Top()};
    for (CWnd* window : upper) {
        if (!window || !window->m_hWnd || !window->IsWindowVisible()) return;
    }
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    upper[1]->SetWindowPos(nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    upper[0]->SetWindowPos(nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    upper[0]->SetWindowPos(nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
    upper[1]->SetWindowPos(nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
}

LRESULT CBackgroundWnd::OnRaiseUpperWindows(WPARAM, LPARAM) {
    if (!m_upperWindowsHidden) RaiseUpperWindows();
    return 0;
}

void CBackgroundWnd::ShowUpperWindows(bool show) {
    // Windows hides a minimised window's owned windows and shows them again
    // on restore; Wine leaves them on the desktop. Doing it here gives the
    // same on both; on Windows it only repeats what the system did.
    m_upperWindowsHidden = !show;
    LoginStack& stack = theApp.LoginScreen();
    for (CWnd* window : {static_cast<CWnd*>(stack.Login()), static_cast<CWnd*>(stack.Top())}) {
        if (window && window->m_hWnd) window->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
}
