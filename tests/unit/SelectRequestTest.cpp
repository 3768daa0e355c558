/*
 * Tests the select-list signal a page sends. ParsePageSignal turns JSON tagged "t":"select" into a
 * SelectRequest and refuses anything that is not a whole, well-typed list. The request then tells
 * which options may be chosen, writes the script that reports a choice back to the page, and
 * places the drop-down list on screen. Each refused case is kList with one value changed.
 */
#include "cef/backend/chromium/PageSignal.h"
#include "cef/backend/chromium/SelectRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace cefimpl::chromium;

namespace {

// Serial 3, selected 1, three options with the third disabled; the tests below edit this text.
const char kList[] =
    R"({"t":"select","serial":3,"x":40.5,"y":120,"width":220,"height":30,"selected":1,)"
    R"("options":[{"label":"S1 \u7070","disabled":false},{"label":"S2","disabled":false},)"
    R"({"label":"S3","disabled":true}]})";

}  // namespace

TEST(SelectRequestTest, AListComesWithItsPlaceAndOptions) {
    auto signal = ParsePageSignal(kList);
    ASSERT_TRUE(signal);
    ASSERT_EQ(signal->kind, PageSignal::kSelect);
    const SelectRequest& list = *signal->select;
    EXPECT_EQ(list.serial, 3);
    EXPECT_DOUBLE_EQ(list.x, 40.5);
    EXPECT_DOUBLE_EQ(list.height, 30);
    EXPECT_EQ(list.selected, 1);
    ASSERT_EQ(list.options.size(), 3u);
    EXPECT_EQ(list.options[0].label, u"S1 \u7070");
    // Disabled options and places outside the list cannot be chosen.
    EXPECT_TRUE(list.Choosable(0));
    EXPECT_FALSE(list.Choosable(2));
    // Index 3 equals the option count, so it lies just past the list.
    EXPECT_FALSE(list.Choosable(3));
    EXPECT_FALSE(list.Choosable(-1));
    // The script carries the serial, then the index, and runs only if the page's function exists.
    EXPECT_EQ(list.ChooseScript(1), "window.__ashgroveChoose && window.__ashgroveChoose(3, 1);");
}

TEST(SelectRequestTest, WhatIsNoWholeListIsRefused) {
    const std::string good = kList;
    auto with = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Refused: a serial that is a string, a fraction or missing; x out of range; a negative width;
    // a selected index equal to the option count, below -1 or beyond int range; a label that is
    // not a string; a missing disabled flag; an option that is not an object; options that are not
    // an array.
    const std::string cases[] = {
        with("\"serial\":3", "\"serial\":\"3\""),
        with("\"serial\":3", "\"serial\":1.5"),
        with("\"serial\":3,", ""),
        with("\"x\":40.5", "\"x\":1e300"),
        with("\"width\":220", "\"width\":-1"),
        with("\"selected\":1", "\"selected\":3"),
        with("\"selected\":1", "\"selected\":-2"),
        with("\"selected\":1", "\"selected\":99999999999"),
        with("\"label\":\"S2\"", "\"label\":2"),
        with(",\"disabled\":true", ""),
        with("{\"label\":\"S3\",\"disabled\":true}", "\"S3\""),
        with("\"options\":[", "\"options\":{\"a\":[") + "}",
    };
    for (const std::string& text : cases) EXPECT_FALSE(ParsePageSignal(text)) << text;
    // No option chosen, and no options at all, are lists still.
    EXPECT_TRUE(ParsePageSignal(with("\"selected\":1", "\"selected\":-1")));
    EXPECT_TRUE(ParsePageSignal(
        R"({"t":"select","serial":1,"x":0,"y":0,"width":0,"height":0,"selected":-1,"options":[]})"));
}

TEST(SelectRequestTest, TheListGoesUnderItsElementOrAboveWhenThereIsMoreRoom) {
    const ListRect screen = {0, 0, 1280, 1024};
    const struct {
        const char* what;
        ListRect element;
        int rows;
        ListRect expected;
    } cases[] = {
        {"under, as tall as its rows", {100, 200, 320, 230}, 6, {100, 230, 320, 230 + 6 * 16 + 2}},
        {"at most twenty rows", {100, 200, 320, 230}, 50, {100, 230, 320, 230 + 20 * 16 + 2}},
        {"one row for an empty list", {100, 200, 320, 230}, 0, {100, 230, 320, 230 + 16 + 2}},
        {"above, near the bottom", {100, 900, 320, 930}, 20, {100, 900 - 322, 320, 900}},
        {"under, cut short, with more room there", {100, 250, 320, 750}, 40, {100, 750, 320, 1024}},
        {"cut to the room above", {100, 200, 320, 1000}, 20, {100, 0, 320, 200}},
        {"pushed in from the right edge", {1200, 200, 1400, 230}, 2, {1080, 230, 1280, 264}},
        {"pushed in from the left edge", {-50, 200, 150, 230}, 2, {0, 230, 200, 264}},
    };
    for (const auto& c : cases) {
        // Row height 16, at most 20 rows, and at least one row; the height is rows × 16 + 2.
        // Example: 20 rows need 322. Below an element ending at 930 there are 94 pixels and above
        // it 900, so the list goes above, at 578 to 900. Where neither side fits, the larger side
        // is used and the list is cut to the screen. The width is kept and the list is shifted
        // back onto the screen: 1200–1400 becomes 1080–1280.
        const ListRect placed = SelectRequest::Place(c.element, 16, c.rows, 20, screen);
        EXPECT_EQ(placed.left, c.expected.left) << c.what;
        EXPECT_EQ(placed.top, c.expected.top) << c.what;
        EXPECT_EQ(placed.right, c.expected.right) << c.what;
        EXPECT_EQ(placed.bottom, c.expected.bottom) << c.what;
    }
}
