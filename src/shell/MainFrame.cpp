/*
 * Runs the game window's frame. It removes the standard caption, reserves kCaptionStripHeight
 * above the client area, and paints the caption, edges and bottom strip itself through a cached
 * FramePicture. Non-client presses and releases are judged by the CaptionLayout rules, and
 * m_pressedAction and m_deactivatedSincePress carry state from press to double-click to release. A
 * release that matches its press posts WM_CAPTION_ACTION, which RunAction turns into panels, page
 * reloads, questions, the menu or window commands. Quitting and switching account ask the player
 * first, and update download messages go on to the application's update flow.
 */
#include "shell/MainFrame.h"

#include "afx/AfxGdiPlus.h"
#include "app/ImageManager.h"
#include "app/Plover2App.h"
#include "res/resource.h"
#include "text/TextCodec.h"
#include "services/DownloadEvent.h"
#include "services/UpdateFlow.h"
#include "services/Hotdialog.h"
#include "services/Hotkey.h"
#include "shell/CaptionLayout.h"
#include "shell/FramePicture.h"
#include "shell/PlayerQuestion.h"

#include <algorithm>
#include <cmath>

namespace {
// Image ids looked up in CImageManager for the caption ends, the caption middle, the side edge and
// the bottom strip.
constexpr int kPictureCaptionLeft = 10001;
constexpr int kPictureCaptionMiddle = 10002;
constexpr int kPictureCaptionRight = 10003;
constexpr int kPictureEdge = 10004;
constexpr int kPictureBottom = 10005;
// One-shot timer that ends the redraw pause after a logout.
constexpr UINT_PTR kRedrawPauseTimer = 1;
// Smallest size the window can be dragged to.
constexpr LONG kMinimumWidth = 1000, kMinimumHeight = 700;

// Null when the image manager has no such picture; Width and Height then give 0, so a missing
// piece takes no room.
Gdiplus::Bitmap* Picture(int id) { return CImageManager::Instance().Find(id); }

int Width(Gdiplus::Bitmap* picture) { return picture ? static_cast<int>(picture->GetWidth()) : 0; }
int Height(Gdiplus::Bitmap* picture) {
    return picture ? static_cast<int>(picture->GetHeight()) : 0;
}

// Windows 7 draws the caption pictures 32.5 pixels high; other systems at
// their own height.
constexpr float kWindows7Caption = 32.5f;
// A version of 6.1 on the NT platform is taken as Windows 7; a failed query counts as some other
// system.
bool AskIsWindows7() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&version)) return false;
#pragma GCC diagnostic pop
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6 &&
           version.dwMinorVersion == 1;
}

bool IsWindows7() {
    // A function-local static, so the version is queried on the first call only.
    static const bool windows7 = AskIsWindows7();
    return windows7;
}

void DrawAt(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* picture, int x, int y,
            float height = -1) {
    if (!picture) return;
    // A negative height means the picture's own height. The width always stays the picture's, so
    // the Windows 7 height stretches the pieces only vertically.
    float h = height < 0 ? static_cast<float>(picture->GetHeight()) : height;
    graphics.DrawImage(picture, Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y),
                                               static_cast<float>(picture->GetWidth()), h));
}

std::u16string ActiveTitle(const CMainFrame& frame) {
    CDocument* document = frame.GetActiveDocument();
    // Empty when no document is active.
    return document ? ToU16(document->GetTitle().Str()) : std::u16string();
}
}  // namespace

// The label's font family: the named one, else the generic sans-serif one,
// else (a system without either, as a bare Wine prefix) the first installed.
struct CMainFrame::LabelFont {
    explicit LabelFont(LPCWSTR name) : named(name) {
        if (named.IsAvailable()) {
            family = &named;
            return;
        }
        const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
        if (generic && generic->IsAvailable()) {
            family = generic;
            return;
        }
        // Only one family is asked for. A failure, or a family that is unavailable, leaves
        // `family` null, and the label is then not drawn.
        INT found = 0;
        if (installed.GetFamilyCount() > 0 &&
            installed.GetFamilies(1, &first, &found) == Gdiplus::Ok && found == 1 &&
            first.IsAvailable()) {
            family = &first;
        }
    }
    // The candidates are members, so `family` points into this object and stays valid as long as
    // the LabelFont does.
    Gdiplus::FontFamily named;
    Gdiplus::InstalledFontCollection installed;
    Gdiplus::FontFamily first;
    const Gdiplus::FontFamily* family = nullptr;
};

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_MESSAGE(WM_CREATE, OnCreate)
ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
ON_MESSAGE(WM_ACTIVATE, OnActivate)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_MESSAGE(WM_NCLBUTTONUP, OnNcLButtonUp)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
ON_MESSAGE(WM_CAPTION_ACTION, OnCaptionAction)
ON_MESSAGE(WM_TIMER, OnTimer)
ON_MESSAGE(WM_CLOSE, OnClose)
ON_MESSAGE(WM_DOWNLOAD_EVENT, OnDownloadEvent)
ON_MESSAGE(WM_PACKAGE_CHECKED, OnPackageChecked)
ON_COMMAND(ID_GAME_REFRESH, OnRefresh)
ON_COMMAND(ID_GAME_SWITCH_ACCOUNT, ConfirmSwitchAccount)
ON_COMMAND(ID_GAME_RETURN_TO_SERVER, ConfirmReturnToServer)
ON_COMMAND(ID_GAME_BOSS_KEY, ShowBossKeyDialog)
END_MESSAGE_MAP()

// ---- Creation and title ------------------------------------------------------

LRESULT CMainFrame::OnCreate(WPARAM wParam, LPARAM lParam) {
    // A -1 from the base class aborts the window's creation.
    if (CMDIFrameWnd::OnCreate(wParam, lParam) == -1) return -1;
    // Without WS_CAPTION the system draws no caption; OnNcCalcSize reserves the strip and
    // DrawFrame paints it.
    ModifyStyle(WS_CAPTION, 0);
    OnUpdateFrameTitle(TRUE);
    return 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    // Messages for windows outside this frame get none of the frame's accelerators or translation.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

// The frame's title is always the fixed game title, whatever the document is called.
void CMainFrame::OnUpdateFrameTitle(BOOL) {
    CString title;
    title.LoadString(IDS_GAME_TITLE);
    SetWindowText(title);
}

// ---- Non-client area -----------------------------------------------------------

LRESULT CMainFrame::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
    // With wParam set, the first rectangle of NCCALCSIZE_PARAMS is the proposed window rectangle;
    // without it, lParam is that rectangle. Lowering its top before the default handling keeps the
    // strip out of the client area.
    RECT* proposed = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                            : reinterpret_cast<RECT*>(lParam);
    proposed->top += kCaptionStripHeight;
    return Default();
}

LRESULT CMainFrame::OnNcHitTest(WPARAM, LPARAM lParam) {
    // The coordinates are signed 16-bit values; the short casts keep points on monitors left of or
    // above the primary one negative.
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &point);
    // The whole strip above the client area drags, the top border included,
    // so the window never sizes from its top edge.
    if (InCaptionStrip(point.y)) return HTCAPTION;
    return Default();
}

LRESULT CMainFrame::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    // The taskbar window's height is taken off the maximised height.
    MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMinTrackSize = {kMinimumWidth, kMinimumHeight};
    if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", L"")) {
        RECT bar;
        if (::GetWindowRect(taskbar, &bar)) limits->ptMaxSize.y -= bar.bottom - bar.top;
    }
    return Default();
}

LRESULT CMainFrame::OnNcPaint(WPARAM, LPARAM) {
    DrawFrame();
    return 0;
}

LRESULT CMainFrame::OnActivate(WPARAM wParam, LPARAM) {
    // A question or dialog took the activation: the next press is a click of
    // its own, however soon after the last one it comes.
    if (LOWORD(wParam) == WA_INACTIVE) m_deactivatedSincePress = true;
    LRESULT result = Default();
    // The frame is drawn again after every activation change.
    DrawFrame();
    return result;
}

// Reports the background as erased without painting anything.
LRESULT CMainFrame::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

// Cursor relative to the window's top-left corner, caption included, which is the coordinate
// system CaptionLayout uses.
POINT CMainFrame::CursorInWindow() const {
    POINT cursor;
    ::GetCursorPos(&cursor);
    RECT window;
    GetWindowRect(&window);
    return {cursor.x - window.left, cursor.y - window.top};
}

// The press is judged at the current cursor position rather than at the point carried in lParam.
LRESULT CMainFrame::OnNcLButtonDown(WPARAM, LPARAM) { return PressCaption(false); }

LRESULT CMainFrame::OnNcLButtonDblClk(WPARAM, LPARAM) { return PressCaption(true); }

// A press on the caption, or a double-click's second press, as the caption's
// rules judge it at the pointer; what they leave goes to the system.
LRESULT CMainFrame::PressCaption(bool secondOfDoubleClick) {
    const GameConfig* game = theApp.CurrentGame();
    // Without a game there are no buttons, so the press goes to the system and can start a drag.
    if (!game) return Default();
    RECT window;
    GetWindowRect(&window);
    const int32_t width = window.right - window.left;
    POINT at = CursorInWindow();
    const auto& buttons = game->gameMain.buttons;
    PressResult press = secondOfDoubleClick
                            ? OnCaptionDoubleClick(buttons, width, at.x, at.y, m_pressedAction,
                                                   m_deactivatedSincePress)
                            : OnCaptionPress(buttons, width, at.x, at.y, m_pressedAction);
    // Every press resets the deactivation mark, so only an activation loss between this press and
    // the next one counts.
    m_pressedAction = press.pressedAction;
    m_deactivatedSincePress = false;
    return press.consumed ? 0 : Default();
}

LRESULT CMainFrame::OnNcLButtonUp(WPARAM, LPARAM) {
    const GameConfig* game = theApp.CurrentGame();
    // A release with no game does nothing.
    if (!game) return 0;
    RECT window;
    GetWindowRect(&window);
    POINT at = CursorInWindow();
    int32_t action = OnCaptionRelease(game->gameMain.buttons, window.right - window.left, at.x,
                                      at.y, m_pressedAction);
    // Posted rather than run here, so the action runs after this mouse message has been handled.
    if (action) ::PostMessageW(m_hWnd, WM_CAPTION_ACTION, static_cast<WPARAM>(action), 0);
    return 0;
}

// ---- Painting --------------------------------------------------------------------

void CMainFrame::DrawFrame() {
    // Composes in three steps. The bands are rebuilt when the size or caption bottom changed or a
    // band failed. The buttons are redrawn over the restored base when their key changed. Then
    // every band is blended onto the window.
    RECT window;
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // A window with zero or negative size has nothing to draw.
    if (width <= 0 || height <= 0) return;
    const std::vector<CaptionButtonLook> looks = CurrentButtonLooks(width);
    // The caption bottom depends on the current looks, so a label that reaches lower forces a new
    // picture.
    const int captionBottom = CaptionBottom(looks);
    if (!m_picture || !m_picture->Fits(width, height, captionBottom)) {
        m_picture = std::make_unique<FramePicture>(width, height, captionBottom,
                                                   Width(Picture(kPictureEdge)),
                                                   Height(Picture(kPictureBottom)));
        // Borders are drawn into every band. Each canvas only keeps what falls inside its own
        // area, so a piece spanning two bands lands partly in each.
        for (const auto& band : m_picture->Bands()) {
            if (!band->bitmap) continue;
            std::unique_ptr<Gdiplus::Graphics> graphics = band->Graphics();
            DrawBorders(*graphics, width, height);
            if (band.get() == m_picture->CaptionBand()) DrawCaptionPieces(*graphics, width);
        }
        // The base is kept before any button is drawn on it.
        m_picture->KeepBase();
    }
    CaptionButtonsKey key = ButtonsKey(looks);
    // The optional compares unequal to the key before the first draw, and whenever a picture, a
    // place, a label flag or the label text differs.
    if (m_picture->buttons != key) {
        // A base that already has buttons on it is put back first; a freshly built picture is
        // still its bare base.
        if (m_picture->buttons) m_picture->RestoreCaptionBase();
        if (FrameCanvas* caption = m_picture->CaptionBand(); caption && caption->bitmap) {
            DrawCaptionButtons(*caption->Graphics(), looks);
        }
        m_picture->buttons = std::move(key);
    }
    // GetWindowDC covers the whole window, non-client area included, matching the window
    // coordinates the bands use.
    HDC dc = GetWindowDC(m_hWnd);
    if (!dc) return;
    m_picture->BlendOnto(dc);
    ReleaseDC(m_hWnd, dc);
}

void CMainFrame::DrawBorders(Gdiplus::Graphics& graphics, int width, int height) const {
    Gdiplus::Bitmap* edge = Picture(kPictureEdge);
    // Edge pieces repeat down both sides; the right one starts one piece width in from the right
    // edge.
    for (int32_t y : EdgeTiles(Height(edge), height)) {
        DrawAt(graphics, edge, 0, y);
        DrawAt(graphics, edge, width - Width(edge), y);
    }
    Gdiplus::Bitmap* bottom = Picture(kPictureBottom);
    for (int32_t x : BottomTiles(Width(bottom), width)) {
        // Bottom pieces sit with their lower edge on the window's bottom.
        DrawAt(graphics, bottom, x, height - Height(bottom));
    }
}

void CMainFrame::DrawCaptionPieces(Gdiplus::Graphics& graphics, int width) const {
    // -1 keeps each piece's own height.
    const float captionHeight = IsWindows7() ? kWindows7Caption : -1.0f;
    Gdiplus::Bitmap* left = Picture(kPictureCaptionLeft);
    Gdiplus::Bitmap* middle = Picture(kPictureCaptionMiddle);
    Gdiplus::Bitmap* right = Picture(kPictureCaptionRight);
    DrawAt(graphics, left, 0, 0, captionHeight);
    for (int32_t x : CaptionMiddleTiles(Width(left), Width(middle), width)) {
        DrawAt(graphics, middle, x, 0, captionHeight);
    }
    // The right end is drawn after the middle tiles, so it covers any tile that reaches under it.
    DrawAt(graphics, right, width - Width(right), 0, captionHeight);
}

std::vector<CaptionButtonLook> CMainFrame::CurrentButtonLooks(int width) const {
    std::vector<CaptionButtonLook> looks;
    const GameConfig* game = theApp.CurrentGame();
    if (!game) return looks;
    // GetAsyncKeyState reads the physical buttons, so with swapped buttons the primary one is the
    // right.
    int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    CaptionState state;
    // Any nonzero state counts as pressed.
    state.mousePressed = GetAsyncKeyState(button) != 0;
    POINT cursor = CursorInWindow();
    state.cursorX = cursor.x;
    state.cursorY = cursor.y;
    state.activeTitle = ActiveTitle(*this);
    state.maximised = IsZoomed() != FALSE;
    for (const ButtonItem& item : game->gameMain.buttons) {
        CaptionButtonLook look = ChooseButtonLook(item, width, state);
        if (Picture(look.picture)) looks.push_back(look);  // no picture, no label either
    }
    return looks;
}

// Where the caption's content ends: the caption pictures and every button
// with its label, whichever reaches lowest.
int CMainFrame::CaptionBottom(const std::vector<CaptionButtonLook>& looks) const {
    int bottom = 0;
    // Takes the tallest caption piece. On Windows 7 the stretched height counts too: with pieces
    // 30 high, ceil(32.5) gives 33.
    for (int id : {kPictureCaptionLeft, kPictureCaptionMiddle, kPictureCaptionRight}) {
        bottom = std::max(bottom, Height(Picture(id)));
    }
    if (IsWindows7()) bottom = std::max(bottom, static_cast<int>(std::ceil(kWindows7Caption)));
    for (const CaptionButtonLook& look : looks) {
        Gdiplus::Bitmap* picture = Picture(look.picture);
        const LayoutRect label = LabelBox(look.rect, Width(picture), Height(picture));
        // A button counts its rectangle, its picture's height from its top and, when labelled, the
        // bottom of its label box.
        bottom = std::max({bottom, look.rect.bottom, look.rect.top + Height(picture),
                           look.label ? label.bottom : 0});
    }
    return bottom;
}

CaptionButtonsKey CMainFrame::ButtonsKey(const std::vector<CaptionButtonLook>& looks) const {
    CaptionButtonsKey key;
    bool labelled = false;
    for (const CaptionButtonLook& look : looks) {
        // Six values per button in a fixed order, so two keys are equal only for the same pictures
        // in the same places with the same label flags.
        key.looks.insert(key.looks.end(), {look.picture, look.rect.left, look.rect.top,
                                           look.rect.right, look.rect.bottom, look.label});
        labelled = labelled || look.label;
    }
    // The server text enters the key only when some button shows it, so a change in that text
    // repaints only then.
    if (labelled) key.label = CaptionLabel(theApp.ServerText());
    return key;
}

void CMainFrame::DrawCaptionButtons(Gdiplus::Graphics& graphics,
                                    const std::vector<CaptionButtonLook>& looks) const {
    for (const CaptionButtonLook& look : looks) {
        Gdiplus::Bitmap* picture = Picture(look.picture);
        DrawAt(graphics, picture, look.rect.left, look.rect.top);
        if (!look.label) continue;
        LayoutRect box = LabelBox(look.rect, Width(picture), Height(picture));
        const Gdiplus::FontFamily* family = LabelFamily();
        if (!family) continue;
        // 18 pixels in bold, measured in pixels and so independent of the display's DPI setting.
        Gdiplus::Font font(family, 18.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        // Near horizontally and far vertically: the text starts at the box's left and sits on its
        // bottom.
        format.SetLineAlignment(Gdiplus::StringAlignmentFar);
        Gdiplus::SolidBrush brush(Gdiplus::Color(theApp.Layout().captionColor));
        std::wstring text = ToWide(CaptionLabel(theApp.ServerText()));
        Gdiplus::RectF layout(static_cast<float>(box.left), static_cast<float>(box.top),
                              static_cast<float>(box.right - box.left),
                              static_cast<float>(box.bottom - box.top));
        // A length of -1 lets the string end at its terminator.
        graphics.DrawString(text.c_str(), -1, &font, layout, &format, &brush);
    }
}

const Gdiplus::FontFamily* CMainFrame::LabelFamily() const {
    // Looked up once: enumerating the installed fonts does not belong in a
    // paint path.
    if (!m_labelFont) {
        CString fontName;
        fontName.LoadString(IDS_TAB_FONT);
        m_labelFont = std::make_unique<LabelFont>(fontName);
    }
    // Null when no family was found; DrawCaptionButtons then draws the picture without its label.
    return m_labelFont->family;
}

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// ---- Actions -------------------------------------------------------------------------

LRESULT CMainFrame::OnCaptionAction(WPARAM wParam, LPARAM) {
    // The action number travels in wParam from OnNcLButtonUp's post.
    RunAction(static_cast<int32_t>(wParam));
    return 0;
}

void CMainFrame::RunAction(int32_t action) {
    // An action that is not listed does nothing.
    switch (action) {
        case kActionGamePanel:
            theApp.OpenPanel(u"game");
            break;
        case kActionHomepagePanel:
            theApp.OpenPanel(u"homepage");
            break;
        case kActionBbsPanel:
            theApp.OpenPanel(u"bbs");
            break;
        case kActionReload:
            theApp.ReloadGamePage();
            break;
        case kActionReturnToServer:
            ConfirmReturnToServer();
            break;
        case kActionSwitchAccount:
            ConfirmSwitchAccount();
            break;
        case kActionMenu:
            ShowMainMenu();
            break;
        case kActionBossKey:
            ShowBossKeyDialog();
            break;
        case kActionMinimize:
            ShowWindow(SW_MINIMIZE);
            break;
        // Closing goes through WM_CLOSE, so OnClose asks the quit question.
        case kActionClose:
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case kActionMaximizeToggle:
            ToggleMaximize();
            break;
        default:
            break;
    }
}

void CMainFrame::OnRefresh() { theApp.ReloadGamePage(); }

void CMainFrame::ToggleMaximize() {
    // A zoomed window is simply restored.
    if (IsZoomed()) {
        ShowWindow(SW_SHOWNORMAL);
        return;
    }
    ShowWindow(SW_MAXIMIZE);
    RECT work;
    // After maximising, the window is moved onto the work area, so it fills the screen apart from
    // the taskbar.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    MoveWindow(work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
}

void CMainFrame::ShowMainMenu() {
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_GAME_MENU));
    if (!menu) return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // The menu is right-aligned a little below and to the right of the cursor. TrackPopupMenu
        // returns once the menu closes and the choice arrives as WM_COMMAND, so the loaded menu
        // can be destroyed right after.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, cursor.x + 10, cursor.y + 16, 0, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
}

bool CMainFrame::Confirm(UINT textId) {
    CString caption, text;
    caption.LoadString(IDS_CONFIRM_CAPTION);
    text.LoadString(textId);
    SetWindowText(caption);
    // Only OK confirms; Cancel or closing the question counts as no.
    return PlayerQuestion::Ask(text, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CMainFrame::ConfirmSwitchAccount() {
    if (!Confirm(IDS_CONFIRM_SWITCH_ACCOUNT)) return;
    // Redraw goes off once the logout has started, and the one-second timer turns it back on and
    // then shows the login screen.
    theApp.LogoutGamePage();
    // The logout page loads while the frame does not redraw.
    SendMessage(WM_SETREDRAW, FALSE, 0);
    SetTimer(kRedrawPauseTimer, 1000);
}

void CMainFrame::ConfirmReturnToServer() {
    if (Confirm(IDS_CONFIRM_RETURN_TO_SERVER)) theApp.ReturnToServerPage();
}

void CMainFrame::ShowBossKeyDialog() {
    Hotdialog dialog;
    dialog.DoModal();
}

LRESULT CMainFrame::OnTimer(WPARAM wParam, LPARAM) {
    // Every timer of this window fires once.
    KillTimer(wParam);
    if (wParam == kRedrawPauseTimer) {
        SendMessage(WM_SETREDRAW, TRUE, 0);
        theApp.ShowLoginAfterLogout();
    }
    return Default();
}

LRESULT CMainFrame::OnClose(WPARAM, LPARAM) {
    // A second close while the question is still open is dropped, whether it comes from Alt+F4,
    // the taskbar or the login stack's close.
    if (m_quitQuestionOpen) return 0;
    CString caption, text;
    caption.LoadString(IDS_CONFIRM_CAPTION);
    text.LoadString(IDS_CONFIRM_QUIT);
    SetWindowText(caption);
    // Released before the question, also when the player then cancels.
    UnregisterHotKey(m_hWnd, bossKeyId);
    // The flag spans the modal question, during which further WM_CLOSE messages can arrive.
    m_quitQuestionOpen = true;
    const int answer = PlayerQuestion::Ask(text, caption, MB_OKCANCEL | MB_ICONQUESTION);
    m_quitQuestionOpen = false;
    if (answer != IDOK) return 0;
    // Hidden before the base class's close handling takes the window down.
    ShowWindow(SW_HIDE);
    return CFrameWnd::OnClose(0, 0);
}

// ---- Update downloads ----------------------------------------------------------

LRESULT CMainFrame::OnDownloadEvent(WPARAM wParam, LPARAM) {
    // wParam carries a pointer to the event, which is read within this call only.
    theApp.Updates().OnDownloadEvent(*reinterpret_cast<const DownloadEvent*>(wParam));
    return 0;
}

LRESULT CMainFrame::OnPackageChecked(WPARAM, LPARAM) {
    theApp.Updates().OnPackageChecked();
    return 0;
}
