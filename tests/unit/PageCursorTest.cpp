/*
 * Checks PageCursor::SystemCursorFor, which turns a CSS cursor value into a system cursor number.
 * Known keywords map to their cursors and none maps to 0. Case and surrounding blanks are ignored,
 * an image list falls back to its keyword, and anything unusable gives the arrow. A second test
 * checks that ParsePageSignal keeps a cursor signal's text intact and refuses one whose cursor is
 * missing or not a string.
 */
#include "cef/backend/chromium/PageCursor.h"
#include "cef/backend/chromium/PageSignal.h"

#include <gtest/gtest.h>

#include <string>

using namespace cefimpl::chromium;

namespace {

// The cursor numbers the cases expect; only equality with SystemCursorFor's result is checked.
constexpr int kArrow = 32512, kIBeam = 32513, kWait = 32514, kCross = 32515, kSizeWe = 32644,
              kSizeNs = 32645, kNo = 32648, kHand = 32649, kAppStarting = 32650;

}  // namespace

TEST(PageCursorTest, ComputedCursorsBecomeSystemCursors) {
    const struct {
        const char* css;
        int cursor;
    } cases[] = {
        {"pointer", kHand},
        {"text", kIBeam},
        {"vertical-text", kIBeam},
        {"crosshair", kCross},
        {"wait", kWait},
        {"progress", kAppStarting},
        {"not-allowed", kNo},
        {"col-resize", kSizeWe},
        {"ns-resize", kSizeNs},
        {"default", kArrow},
        {"auto", kArrow},
        {"none", 0},
        // Keywords are case-blind and may carry blanks.
        {"  Pointer ", kHand},
        // An image cursor shows its fallback keyword.
        {"url(\"cursors/sword.cur\") 4 4, pointer", kHand},
        {"url(\"a,b.cur\"), url('c).cur'), text", kIBeam},
        {"url(data:image/png;base64,AA==) 1 1, crosshair", kCross},
        // Nothing usable is the arrow, as a browser shows.
        {"url(\"sword.cur\")", kArrow},
        {"", kArrow},
        {"-webkit-grab-something", kArrow},
    };
    // The url cases put commas and closing parentheses inside quoted arguments, which must not be
    // taken as list separators before the fallback keyword.
    for (const auto& c : cases) {
        EXPECT_EQ(PageCursor::SystemCursorFor(c.css), c.cursor) << c.css;
    }
}

TEST(PageCursorTest, CursorSignalsCarryTheirText) {
    auto said = ParsePageSignal(R"({"t":"cursor","cursor":"url(\"x.cur\"), pointer"})");
    ASSERT_TRUE(said);
    EXPECT_EQ(said->kind, PageSignal::kCursor);
    EXPECT_EQ(said->cursor, "url(\"x.cur\"), pointer");
    for (const char* bad : {R"({"t":"cursor"})", R"({"t":"cursor","cursor":7})",
                            R"({"t":"cursor","cursor":["pointer"]})"}) {
        EXPECT_FALSE(ParsePageSignal(bad)) << bad;
    }
}
