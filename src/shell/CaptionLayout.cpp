/*
 * Geometry and press rules for the caption strip's buttons, free of window calls. Right-anchored
 * buttons are mirrored from the window's right edge, and a point is matched to the first button
 * that contains it. The press, double-click and release handlers pass a pressed action between
 * calls, so a release fires only over the button it was pressed on. The remaining helpers pick
 * each button's picture and list where repeated frame pieces start, with sums kept in 64 bits and
 * clamped by Saturate.
 */
#include "shell/CaptionLayout.h"

#include <limits>

namespace {
// Layout values come from a document and window sizes from the system, so sums
// are formed in 64 bits and clamped rather than left to overflow.
int32_t Saturate(int64_t value) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // For example, 3,000,000,000 comes back as 2147483647.
    return static_cast<int32_t>(value < kMin ? kMin : (value > kMax ? kMax : value));
}

int32_t SaturatedAdd(int32_t a, int32_t b) { return Saturate(static_cast<int64_t>(a) + b); }

// The tab that is pressed while `title` is the active document: the forum and
// homepage tabs by their names, the game tab for every other title.
int32_t TabShownFor(const std::u16string& title) {
    // Any other title, the empty one included, selects the game tab.
    if (title == u"bbs") return kActionBbsPanel;
    if (title == u"homepage") return kActionHomepagePanel;
    return kActionGamePanel;
}

// Tabs are the buttons below 1000; the window-control buttons are above.
constexpr int32_t kFirstWindowAction = 1000;

// The maximise toggle's pictures for the maximised frame lie 3 ids below.
constexpr int32_t kMaximisedPictureOffset = 3;
}  // namespace

// Negative y values count as inside as well.
bool InCaptionStrip(int32_t clientY) { return clientY < kCaptionStripHeight; }

LayoutRect ButtonRectInWindow(const ButtonItem& item, int32_t windowWidth) {
    if (item.flag != kAnchorRightFlag) return item.rect;
    // The new left is windowWidth minus the stored left: with left 60, right 80 and width 800, the
    // shift is 680 and the button lands at 740 to 760, keeping its width.
    const int64_t shift =
        static_cast<int64_t>(windowWidth) - 2 * static_cast<int64_t>(item.rect.left);
    LayoutRect moved = item.rect;
    moved.left = Saturate(item.rect.left + shift);
    moved.right = Saturate(item.rect.right + shift);
    return moved;
}

bool RectContains(const LayoutRect& rect, int32_t x, int32_t y) {
    // Half-open, so a point on the right or bottom edge lies outside.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

const ButtonItem* ButtonAt(const std::vector<ButtonItem>& buttons, int32_t windowWidth, int32_t x,
                           int32_t y) {
    // Where buttons overlap, the one listed first wins.
    for (const ButtonItem& item : buttons) {
        if (RectContains(ButtonRectInWindow(item, windowWidth), x, y)) return &item;
    }
    return nullptr;
}

int32_t ActionAt(const std::vector<ButtonItem>& buttons, int32_t windowWidth, int32_t x,
                 int32_t y) {
    const ButtonItem* item = ButtonAt(buttons, windowWidth, x, y);
    return item ? item->action : 0;
}

PressResult OnCaptionPress(const std::vector<ButtonItem>& buttons, int32_t windowWidth, int32_t x,
                           int32_t y, int32_t pressedAction) {
    PressResult result;
    result.pressedAction = pressedAction;
    const ButtonItem* item = ButtonAt(buttons, windowWidth, x, y);
    // Outside every button the earlier pressed action is kept; a button with action 0 clears it
    // without consuming the press.
    if (!item) return result;
    result.pressedAction = item->action;
    result.consumed = item->action != 0;
    return result;
}

PressResult OnCaptionDoubleClick(const std::vector<ButtonItem>& buttons, int32_t windowWidth,
                                 int32_t x, int32_t y, int32_t pressedAction, bool leftBetween) {
    PressResult result = OnCaptionPress(buttons, windowWidth, x, y, pressedAction);
    // Without leftBetween, a consumed double click clears the pressed action, so the following
    // release returns 0.
    if (result.consumed && !leftBetween) result.pressedAction = 0;
    return result;
}

int32_t OnCaptionRelease(const std::vector<ButtonItem>& buttons, int32_t windowWidth, int32_t x,
                         int32_t y, int32_t pressedAction) {
    const int32_t action = ActionAt(buttons, windowWidth, x, y);
    // With nothing pressed and no action under the cursor, both sides are 0 and the result is
    // still 0.
    return action == pressedAction ? action : 0;
}

CaptionButtonLook ChooseButtonLook(const ButtonItem& item, int32_t windowWidth,
                                   const CaptionState& state) {
    CaptionButtonLook look;
    look.rect = ButtonRectInWindow(item, windowWidth);
    look.picture = item.normal;
    if (RectContains(look.rect, state.cursorX, state.cursorY)) {
        look.picture = state.mousePressed ? item.pressed : item.hover;
    }
    if (item.action < kFirstWindowAction) {
        // The active tab is drawn pressed whatever the cursor does, and only the game tab gets a
        // label.
        if (item.action == TabShownFor(state.activeTitle)) {
            look.picture = item.pressed;
            look.label = item.action == kActionGamePanel;
        }
    } else if (item.action == kActionMaximizeToggle && state.maximised) {
        // When maximised, the chosen picture id, whether normal, hover or pressed, moves down by
        // 3, so 40 becomes 37.
        look.picture = Saturate(static_cast<int64_t>(look.picture) - kMaximisedPictureOffset);
    }
    return look;
}

LayoutRect LabelBox(const LayoutRect& buttonRect, int32_t pictureWidth, int32_t pictureHeight) {
    LayoutRect box;
    box.left = SaturatedAdd(buttonRect.left, pictureWidth);
    box.top = SaturatedAdd(buttonRect.top, 1);
    box.right = SaturatedAdd(box.left, kLabelBoxWidth);
    // A button at left 10 and top 5 with a 24 by 20 picture gives a box starting at x 34, running
    // from y 6 to y 26, and kLabelBoxWidth wide.
    box.bottom = SaturatedAdd(box.top, pictureHeight);
    return box;
}

std::u16string CaptionLabel(const std::u16string& serverText) {
    // u"abc\0def" becomes u" abc"; without a NUL the whole text follows the space.
    return u" " + serverText.substr(0, serverText.find(u'\0'));
}

std::vector<int32_t> TilePositions(int32_t start, int32_t step, int32_t limit) {
    std::vector<int32_t> positions;
    if (step <= 0) return positions;
    // Counting in 64 bits keeps at + step from wrapping near the int32 limit. Start 10, step 30
    // and limit 80 give 10, 40 and 70, with the last piece running past the limit, and a start at
    // or past the limit gives none.
    for (int64_t at = start; at < limit; at += step) {
        positions.push_back(static_cast<int32_t>(at));
    }
    return positions;
}

std::vector<int32_t> CaptionMiddleTiles(int32_t leftWidth, int32_t pieceWidth,
                                        int32_t windowWidth) {
    return TilePositions(leftWidth, pieceWidth, windowWidth);
}

std::vector<int32_t> EdgeTiles(int32_t pieceHeight, int32_t windowHeight) {
    return TilePositions(0, pieceHeight, windowHeight);
}

std::vector<int32_t> BottomTiles(int32_t pieceWidth, int32_t windowWidth) {
    return TilePositions(0, pieceWidth, windowWidth);
}
