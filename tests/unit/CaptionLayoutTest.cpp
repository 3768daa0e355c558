/*
 * Tests the caption strip of the shell window as plain functions of a button list, a window width
 * and a point. They cover where each button sits at a given width and which button a point hits.
 * They also cover how a press, its release and a double-click decide which action comes back to be
 * posted, which picture each button shows, and where repeated frame tiles go. No state is kept
 * between calls: the action returned by a press has to be handed to the matching release by the
 * caller, and the tests thread it through themselves.
 */
#include "shell/CaptionLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {
// These extremes are used to show that edge arithmetic saturates rather than wrapping.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using Edges = std::array<int32_t, 4>;
// Flattening to an array lets gtest compare and print all four edges at once.
Edges EdgesOf(const LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Right and bottom are left plus width and top plus height, so Button(64, 5, 19, 19, ...) spans x
// 64..83 and y 5..24. The looks are the normal, hover and pressed pictures, in that order.
ButtonItem Button(int32_t x, int32_t y, int32_t w, int32_t h, std::array<int32_t, 3> looks,
                  int32_t action, int32_t flag) {
    ButtonItem item;
    item.rect = {x, y, x + w, y + h};
    item.normal = looks[0];
    item.hover = looks[1];
    item.pressed = looks[2];
    item.action = action;
    item.flag = flag;
    return item;
}

// The shipped layout's game window buttons, in document order.
const ButtonItem kMinimise = Button(64, 5, 19, 19, {1040, 1042, 1041}, 1001, 2);
// With flag 2, x is measured back from the window's right edge, so close's 24 lands at 1024 - 24 =
// 1000 and runs to 1019.
const ButtonItem kClose = Button(24, 5, 19, 19, {1030, 1032, 1031}, 1002, 2);
const ButtonItem kRevert = Button(44, 5, 19, 19, {1053, 1055, 1054}, 1003, 2);
const ButtonItem kMenu = Button(84, 5, 19, 19, {1060, 1062, 1061}, 107, 2);
const ButtonItem kHotkey = Button(169, 5, 19, 19, {1063, 1063, 1063}, 108, 2);
// Flag 0 keeps the game tab's rectangle exactly as written.
const ButtonItem kGameTab = Button(8, 7, 88, 17, {1120, 1120, 1120}, 101, 0);
// The order matters: the first button in this list that contains the point wins.
const std::vector<ButtonItem> kShipped = {kMinimise, kClose, kRevert, kMenu, kHotkey, kGameTab};

constexpr int32_t kWidth = 1024;

// A right-anchored button keeps its width. The hotkey's 169 becomes 1024 - 169 = 855..874. At
// width 1280, close moves to 1256..1275, while the game tab stays at 8..96.
TEST(ButtonRectInWindow, PlacesShippedButtons) {
    struct Case {
        const ButtonItem* item;
        int32_t width;
        Edges expected;
    } cases[] = {
        {&kClose, kWidth, {1000, 5, 1019, 24}},  {&kRevert, kWidth, {980, 5, 999, 24}},
        {&kMinimise, kWidth, {960, 5, 979, 24}}, {&kMenu, kWidth, {940, 5, 959, 24}},
        {&kHotkey, kWidth, {855, 5, 874, 24}},   {&kGameTab, kWidth, {8, 7, 96, 24}},
        {&kClose, 1280, {1256, 5, 1275, 24}},    {&kGameTab, 1280, {8, 7, 96, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgesOf(ButtonRectInWindow(*c.item, c.width)), c.expected)
            << "action " << c.item->action << " width " << c.width;
    }
}

// Flags 0, 1, 3 and -2 all leave the rectangle where it is, so anchoring needs exactly 2.
TEST(ButtonRectInWindow, OnlyFlagTwoAnchorsRight) {
    for (int32_t flag : {0, 1, 3, -2}) {
        ButtonItem item = Button(24, 5, 19, 19, {1, 2, 3}, 1002, flag);
        EXPECT_EQ(EdgesOf(ButtonRectInWindow(item, kWidth)), (Edges{24, 5, 43, 24})) << flag;
    }
}

// kMax - kMin would overflow, so both edges clamp to kMax. The mirror case, kMin - kMax, clamps to
// kMin. Top and bottom never move.
TEST(ButtonRectInWindow, SaturatesInsteadOfWrapping) {
    ButtonItem farLeft = Button(0, 5, 19, 19, {1, 2, 3}, 1002, 2);
    farLeft.rect.left = kMin;
    farLeft.rect.right = kMin + 19;
    EXPECT_EQ(EdgesOf(ButtonRectInWindow(farLeft, kMax)), (Edges{kMax, 5, kMax, 24}));

    ButtonItem farRight = Button(0, 5, 0, 19, {1, 2, 3}, 1002, 2);
    farRight.rect.left = kMax;
    farRight.rect.right = kMax;
    EXPECT_EQ(EdgesOf(ButtonRectInWindow(farRight, kMin)), (Edges{kMin, 5, kMin, 24}));
}

// The rectangle is half-open: 29,39 lies inside, while 30 or 40 on either axis lies outside.
TEST(RectContains, IncludesLeftTopExcludesRightBottom) {
    const LayoutRect r = {10, 20, 30, 40};
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {29, 39, true},  {30, 20, false},     {10, 40, false},
        {9, 20, false}, {10, 19, false}, {kMin, kMin, false}, {kMax, kMax, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectContains(r, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    // When right is not greater than left, no x can satisfy left <= x < right.
    EXPECT_FALSE(RectContains({5, 5, 5, 9}, 5, 6)) << "an empty rectangle holds nothing";
    EXPECT_FALSE(RectContains({9, 9, 5, 5}, 7, 7)) << "an inverted rectangle holds nothing";
}

// Action 0 means no button was hit. 999 falls between revert, which ends before 999, and close,
// which starts at 1000. 874 is just past the hotkey, and 903 lies between the hotkey and the menu
// at 940.
TEST(ActionAt, FindsShippedButtonsAtWidth1024) {
    struct Case {
        int32_t x, y, action;
    } cases[] = {
        {1000, 5, 1002}, {1018, 23, 1002}, {999, 5, 0},    {1019, 5, 0},  {1000, 4, 0},
        {1000, 24, 0},   {998, 23, 1003},  {960, 5, 1001}, {855, 5, 108}, {873, 23, 108},
        {874, 5, 0},     {903, 5, 0},      {8, 7, 101},    {95, 23, 101}, {96, 7, 0},
        {7, 7, 0},       {500, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionAt(kShipped, kWidth, c.x, c.y), c.action) << c.x << "," << c.y;
    }
    // An empty list hits nothing, even where close would be.
    EXPECT_EQ(ActionAt({}, kWidth, 1000, 5), 0);
}

// The earlier button wins even when its action is 0. ButtonAt returns the button itself, or
// nullptr when no button is hit. Blank covers 0..49, so 55 hits only the tab, and 60 is the tab's
// exclusive right edge.
TEST(ActionAt, EarlierButtonWinsWhereRectanglesOverlap) {
    const ButtonItem blank = Button(0, 0, 50, 20, {1, 1, 1}, 0, 0);
    const ButtonItem tab = Button(10, 0, 50, 20, {2, 2, 2}, 101, 0);
    EXPECT_EQ(ActionAt({tab, blank}, kWidth, 20, 5), 101);
    EXPECT_EQ(ActionAt({blank, tab}, kWidth, 20, 5), 0);
    EXPECT_EQ(ButtonAt({blank, tab}, kWidth, 20, 5)->action, 0);
    EXPECT_EQ(ButtonAt({blank, tab}, kWidth, 55, 5)->action, 101);
    EXPECT_EQ(ButtonAt({blank, tab}, kWidth, 60, 5), nullptr);
}

struct ClickCase {
    const char* name;
    std::vector<ButtonItem> buttons;
    int32_t remembered;  // the pressed action before the press
    int32_t pressX, pressY;
    bool consumed;
    int32_t pressedAction;  // after the press
    int32_t releaseX, releaseY;
    int32_t posted;
};

class CaptionClickTest : public ::testing::TestWithParam<ClickCase> {};

// The press's pressedAction is handed to the release, and an action comes back only when the
// release lands on that same action.
TEST_P(CaptionClickTest, PressThenRelease) {
    const ClickCase& c = GetParam();
    const PressResult press = OnCaptionPress(c.buttons, kWidth, c.pressX, c.pressY, c.remembered);
    EXPECT_EQ(press.consumed, c.consumed);
    EXPECT_EQ(press.pressedAction, c.pressedAction);
    EXPECT_EQ(OnCaptionRelease(c.buttons, kWidth, c.releaseX, c.releaseY, press.pressedAction),
              c.posted);
}

// Both buttons cover 200..249, and blank comes first, so it takes every press there.
const std::vector<ButtonItem> kBlankOverTab = {Button(200, 0, 50, 20, {1, 1, 1}, 0, 0),
                                               Button(200, 0, 50, 20, {2, 2, 2}, 101, 0)};

// A press on no button is not consumed and keeps the remembered action, so a release later on
// minimise still returns 1001. A press on a button whose action is 0 is not consumed either, but
// it resets the pressed action to 0. A release on a different action, or on bare caption, returns
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionClickTest,
    ::testing::Values(
        ClickCase{"minimise_then_close_does_nothing", kShipped, 0, 965, 10, true, 1001, 1005, 10,
                  0},
        ClickCase{"minimise_twice_posts_minimise", kShipped, 0, 965, 10, true, 1001, 970, 20, 1001},
        ClickCase{"close_then_bare_caption_does_nothing", kShipped, 0, 1005, 10, true, 1002, 500,
                  10, 0},
        ClickCase{"left_of_close_drags", kShipped, 0, 999, 5, false, 0, 999, 5, 0},
        ClickCase{"boss_key_beyond_its_19_pixels_drags", kShipped, 0, 880, 10, false, 0, 880, 10,
                  0},
        ClickCase{"game_tab_click_posts_101", kShipped, 1002, 8, 7, true, 101, 95, 23, 101},
        ClickCase{"press_beside_buttons_keeps_remembered_action", kShipped, 1001, 500, 10, false,
                  1001, 965, 10, 1001},
        ClickCase{"blank_button_takes_the_press_but_drags", kBlankOverTab, 1001, 210, 5, false, 0,
                  210, 5, 0},
        ClickCase{"no_buttons_never_consume", {}, 0, 1005, 10, false, 0, 1005, 10, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

struct DoubleClickCase {
    const char* name;
    int32_t x, y;
    bool leftBetween;             // the first click's question was answered in between
    bool consumed;                // the double-click's press is the client's
    std::vector<int32_t> posted;  // actions of the whole double-click
};

class CaptionDoubleClickTest : public ::testing::TestWithParam<DoubleClickCase> {};

// What the system sends for a double-click: press, release, double-click
// press, release, all at one point; also when the player answered what the
// first click asked and clicked again within the double-click time.
TEST_P(CaptionDoubleClickTest, RunsWhatOneClickRuns) {
    const DoubleClickCase& c = GetParam();
    std::vector<int32_t> posted;
    // The first click starts with no remembered action.
    const PressResult first = OnCaptionPress(kShipped, kWidth, c.x, c.y, 0);
    if (int32_t action = OnCaptionRelease(kShipped, kWidth, c.x, c.y, first.pressedAction)) {
        posted.push_back(action);
    }
    // The double-click press receives the first click's pressed action. Without an answer in
    // between, a button consumes it, but its release adds nothing: close returns 1002 once. With
    // leftBetween, close returns 1002 a second time. A bare caption is never consumed.
    const PressResult second =
        OnCaptionDoubleClick(kShipped, kWidth, c.x, c.y, first.pressedAction, c.leftBetween);
    EXPECT_EQ(second.consumed, c.consumed);
    if (int32_t action = OnCaptionRelease(kShipped, kWidth, c.x, c.y, second.pressedAction)) {
        posted.push_back(action);
    }
    EXPECT_EQ(posted, c.posted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionDoubleClickTest,
    ::testing::Values(
        DoubleClickCase{"close_asks_once", 1009, 14, false, true, {1002}},
        DoubleClickCase{"revert_toggles_once", 985, 14, false, true, {1003}},
        DoubleClickCase{"game_tab_opens_once", 20, 10, false, true, {101}},
        DoubleClickCase{"bare_caption_is_the_system_s", 500, 10, false, false, {}},
        DoubleClickCase{"left_of_close_is_the_system_s", 999, 5, false, false, {}},
        DoubleClickCase{
            "close_asks_again_once_the_question_was_cancelled", 1009, 14, true, true, {1002, 1002}},
        DoubleClickCase{
            "bare_caption_after_a_question_is_still_the_system_s", 500, 10, true, false, {}}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return info.param.name; });

// Tabs with distinct pictures per look, so every choice is visible.
const ButtonItem kGame = Button(8, 7, 88, 17, {11, 12, 13}, 101, 0);
// Pictures 21/22/23 and 31/32/33 are normal, hover and pressed, so each expected number shows
// which look was chosen.
const ButtonItem kBbs = Button(100, 7, 88, 17, {21, 22, 23}, 103, 0);
const ButtonItem kHome = Button(200, 7, 88, 17, {31, 32, 33}, 102, 0);

struct LookCase {
    const char* name;
    const ButtonItem* item;
    CaptionState state;
    int32_t picture;
    bool label;
};

class ChooseButtonLookTest : public ::testing::TestWithParam<LookCase> {};

// Only the picture and label vary; the look's rectangle always matches ButtonRectInWindow.
TEST_P(ChooseButtonLookTest, Picks) {
    const LookCase& c = GetParam();
    const CaptionButtonLook look = ChooseButtonLook(*c.item, kWidth, c.state);
    EXPECT_EQ(look.picture, c.picture);
    EXPECT_EQ(look.label, c.label);
    EXPECT_EQ(EdgesOf(look.rect), EdgesOf(ButtonRectInWindow(*c.item, kWidth)));
}

// The CaptionState holds the pointer position, whether the button is held, the document title and
// the maximised flag.
CaptionState At(int32_t x, int32_t y, bool pressed, std::u16string title, bool maximised = false) {
    return CaptionState{x, y, pressed, std::move(title), maximised};
}

// The tab whose action matches the title shows its pressed picture: "bbs" for 103 and "homepage"
// for 102. A title of "game" or an empty title makes the game tab pressed and labelled. "BBS"
// matches nothing. Hover needs the pointer inside, and held-inside shows pressed, while held
// elsewhere stays normal. Maximised revert uses pictures three lower: 1053, 1055 and 1054 become
// 1050, 1052 and 1051. Close ignores maximised.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseButtonLookTest,
    ::testing::Values(
        LookCase{"bbs_active_game_tab_normal", &kGame, At(500, 10, false, u"bbs"), 11, false},
        LookCase{"bbs_active_game_tab_hover", &kGame, At(8, 7, false, u"bbs"), 12, false},
        LookCase{"bbs_active_game_tab_held", &kGame, At(95, 23, true, u"bbs"), 13, false},
        LookCase{"bbs_active_forum_tab_pressed", &kBbs, At(500, 10, false, u"bbs"), 23, false},
        LookCase{"homepage_active_home_tab_pressed", &kHome, At(500, 10, false, u"homepage"), 33,
                 false},
        LookCase{"homepage_active_game_tab_normal", &kGame, At(500, 10, false, u"homepage"), 11,
                 false},
        LookCase{"game_active_game_tab_labelled", &kGame, At(500, 10, false, u"game"), 13, true},
        LookCase{"game_active_forum_tab_hover", &kBbs, At(100, 7, false, u"game"), 22, false},
        LookCase{"no_document_counts_as_game", &kGame, At(500, 10, false, u""), 13, true},
        LookCase{"title_compare_is_case_exact", &kBbs, At(500, 10, false, u"BBS"), 21, false},
        LookCase{"shipped_game_tab_labelled", &kGameTab, At(500, 10, false, u"game"), 1120, true},
        LookCase{"menu_is_a_plain_tab", &kMenu, At(940, 5, false, u"game"), 1062, false},
        LookCase{"revert_maximised_hover", &kRevert, At(985, 10, false, u"game", true), 1052,
                 false},
        LookCase{"revert_maximised_held", &kRevert, At(985, 10, true, u"game", true), 1051, false},
        LookCase{"revert_maximised_away", &kRevert, At(500, 10, false, u"game", true), 1050, false},
        LookCase{"revert_restored_hover", &kRevert, At(985, 10, false, u"game"), 1055, false},
        LookCase{"close_ignores_maximised", &kClose, At(500, 10, true, u"game", true), 1030, false},
        LookCase{"held_elsewhere_stays_normal", &kClose, At(999, 10, true, u"game"), 1030, false}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

// kMin + 1 minus the maximised offset of 3 would underflow, so it clamps to kMin.
TEST(ChooseButtonLook, MaximisedOffsetSaturates) {
    ButtonItem revert = kRevert;
    revert.normal = kMin + 1;
    EXPECT_EQ(ChooseButtonLook(revert, kWidth, At(0, 0, false, u"", true)).picture, kMin);
}

// The left edge moves right by the second argument and the top moves down by 1. Right is that left
// plus 500, and bottom is the top plus the third argument: {8,7,96,24} with 24,24 gives
// {32,8,532,32}. Every sum saturates at kMax.
TEST(LabelBox, FollowsThePicture) {
    EXPECT_EQ(EdgesOf(LabelBox({8, 7, 96, 24}, 24, 24)), (Edges{32, 8, 532, 32}));
    EXPECT_EQ(EdgesOf(LabelBox({8, 7, 96, 24}, 0, 0)), (Edges{8, 8, 508, 8}));
    EXPECT_EQ(EdgesOf(LabelBox({kMax - 10, kMax, kMax, kMax}, 100, 5)),
              (Edges{kMax, kMax, kMax, kMax}));
}

// A space is put in front, and the text stops at the first NUL, so the 7-unit "S1\0tail" gives "
// S1".
TEST(CaptionLabel, PrefixesASpace) {
    EXPECT_EQ(CaptionLabel(u"S1"), u" S1");
    EXPECT_EQ(CaptionLabel(u""), u" ");
    EXPECT_EQ(CaptionLabel(u"\u4E00\u533A"), u" \u4E00\u533A");
    EXPECT_EQ(CaptionLabel(std::u16string(u"S1\0tail", 7)), u" S1");
}

// Every y up to 25 counts, including negative ones; 26 does not.
TEST(InCaptionStrip, CoversTheStripAndTopBorder) {
    EXPECT_TRUE(InCaptionStrip(25));
    EXPECT_TRUE(InCaptionStrip(-30)) << "the top border lies above the client area";
    EXPECT_FALSE(InCaptionStrip(26));
}

// Positions run start, start+step and so on while they stay below the limit: 94, 494, 894, since
// 1294 >= 1024. A step of zero or less, or a start at or past the limit, gives nothing. A step
// that would overflow stops the list, so kMax - 10 stands alone.
TEST(TilePositions, StepsUpToTheLimit) {
    using V = std::vector<int32_t>;
    struct Case {
        int32_t start, step, limit;
        V expected;
    } cases[] = {
        {94, 400, 1024, {94, 494, 894}},
        {0, 400, 800, {0, 400}},
        {0, 120, 728, {0, 120, 240, 360, 480, 600, 720}},
        {0, 104, 1024, {0, 104, 208, 312, 416, 520, 624, 728, 832, 936}},
        {0, 0, 1024, {}},
        {0, -4, 1024, {}},
        {94, 400, 94, {}},
        {0, 4, -5, {}},
        {kMax - 10, 400, kMax, {kMax - 10}},
        {0, 1 << 30, kMax, {0, 1 << 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TilePositions(c.start, c.step, c.limit), c.expected)
            << c.start << " step " << c.step << " limit " << c.limit;
    }
}

// CaptionMiddleTiles steps from the given start. EdgeTiles and BottomTiles take a step and a limit
// and always start at 0, and a step of zero or less gives no tiles.
TEST(TilePositions, FramePieces) {
    using V = std::vector<int32_t>;
    EXPECT_EQ(CaptionMiddleTiles(94, 400, 1024), (V{94, 494, 894}));
    EXPECT_EQ(CaptionMiddleTiles(0, 400, 1024), (V{0, 400, 800})) << "left end missing";
    EXPECT_EQ(CaptionMiddleTiles(94, 0, 1024), V{});
    EXPECT_EQ(EdgeTiles(120, 300), (V{0, 120, 240}));
    EXPECT_EQ(EdgeTiles(0, 300), V{});
    EXPECT_EQ(BottomTiles(104, 300), (V{0, 104, 208}));
    EXPECT_EQ(BottomTiles(-1, 300), V{});
}
}  // namespace
