/*
 * Checks ParsePageSignal, which turns a JSON message from the page into a PageSignal whose kind
 * comes from its "t" field. Popup and focus text arrives as UTF-8 and is stored as UTF-16. Call
 * arguments are tagged objects that keep undefined, null, bool, int, double and string apart.
 * Messages with a missing or wrongly typed field, an unknown kind, deep nesting or great size give
 * no signal. Other tests check that the scripts embed the binding name and a quoted function list,
 * and that NetErrorCode maps error names to negative numbers.
 */
#include "cef/backend/chromium/NetError.h"
#include "cef/backend/chromium/PageSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace cefimpl::chromium;

TEST(PageSignalTest, PopupsAndFocusChanges) {
    auto popup = ParsePageSignal(R"({"t":"popup","url":"http://127.0.0.1/game","name":"_game"})");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->kind, PageSignal::kPopup);
    EXPECT_EQ(popup->url, u"http://127.0.0.1/game");
    EXPECT_EQ(popup->frameName, u"_game");
    EXPECT_FALSE(popup->window);
    // window.open's: Chromium opened the window the page now holds.
    auto held = ParsePageSignal(R"({"t":"popup","url":"http://a/oauth","name":"","window":true})");
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->window);

    auto focus = ParsePageSignal(
        "{\"t\":\"focus\",\"element\":true,\"hasTitle\":true,\"title\":\"S1 \xe7\x81\xb0\"}");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->kind, PageSignal::kFocus);
    EXPECT_TRUE(focus->element);
    EXPECT_TRUE(focus->hasTitle);
    EXPECT_EQ(focus->title, u"S1 \u7070");

    auto press = ParsePageSignal(R"({"t":"press"})");
    ASSERT_TRUE(press);
    EXPECT_EQ(press->kind, PageSignal::kPress);
}

TEST(PageSignalTest, CallArgumentsKeepTheirKinds) {
    // Tags: {"u":1} becomes undefined, {"i":n} an int32 and {"d":x} a double. "NaN" and
    // "-Infinity" are given as strings because JSON has no such numbers, and a bare string stays a
    // string.
    auto call = ParsePageSignal(
        R"({"t":"call","name":"OpenGameWindow","args":[{"u":1},null,true,{"i":-7},{"d":1.5},)"
        R"({"d":"NaN"},{"d":"-Infinity"},"S1",{"i":2147483647}]})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->function, u"OpenGameWindow");
    ASSERT_EQ(call->args.size(), 9u);
    EXPECT_EQ(call->args[0].kind, SignalValue::kUndefined);
    EXPECT_EQ(call->args[1].kind, SignalValue::kNull);
    EXPECT_EQ(call->args[2].kind, SignalValue::kBool);
    EXPECT_TRUE(call->args[2].boolValue);
    EXPECT_EQ(call->args[3].kind, SignalValue::kInt);
    EXPECT_EQ(call->args[3].intValue, -7);
    EXPECT_EQ(call->args[4].kind, SignalValue::kDouble);
    EXPECT_EQ(call->args[4].doubleValue, 1.5);
    EXPECT_TRUE(std::isnan(call->args[5].doubleValue));
    EXPECT_TRUE(std::isinf(call->args[6].doubleValue) && call->args[6].doubleValue < 0);
    EXPECT_EQ(call->args[7].stringValue, u"S1");
    // 2147483647 is the largest int32 and is accepted, while 2147483648 and 1.5 under an "i" tag
    // are refused in the next test.
    EXPECT_EQ(call->args[8].intValue, 2147483647);
}

TEST(PageSignalTest, AnythingElseIsNoSignal) {
    // A page may call the binding itself with whatever it likes.
    const std::string bad[] = {
        "",
        "not json",
        "[]",
        R"({"t":"popup","url":"x"})",
        R"({"t":"popup","url":1,"name":""})",
        R"({"t":"popup","url":"x","name":"","window":"yes"})",
        R"({"t":"focus","element":"yes","hasTitle":false,"title":""})",
        R"({"t":"call","name":"f"})",
        R"({"t":"call","name":"f","args":[{"i":2147483648}]})",
        R"({"t":"call","name":"f","args":[{"i":1.5}]})",
        R"({"t":"call","name":"f","args":[{"d":"many"}]})",
        R"({"t":"call","name":"f","args":[[1]]})",
        R"({"t":"call","name":"f","args":[{"x":1}]})",
        R"({"t":"launch"})",
        R"({"t":"call","name":"f","args":[{"u":{"a":{"b":{"c":1}}}}]})",
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"t\":\"popup\",\"url\":\"" + std::string(2 << 20, 'a') + "\",\"name\":\"\"}",
    };
    // The last payloads test the limits: 100000 nested brackets and a URL of 2 << 20 = 2097152
    // bytes are refused rather than parsed.
    for (const std::string& payload : bad) {
        EXPECT_FALSE(ParsePageSignal(payload)) << payload.substr(0, 80);
    }
}

TEST(PageSignalTest, ScriptsNameTheBindingAndTheFunctions) {
    EXPECT_NE(PageScript().find(kSignalBinding), std::string::npos);
    // The names come out as a JSON array, with the quotes in say "hi" escaped.
    const std::string functions = FunctionsScript({u"OpenGameWindow", u"say \"hi\""});
    EXPECT_NE(functions.find(R"((["OpenGameWindow","say \"hi\""]);)"), std::string::npos);
}

// A name with or without the net:: prefix gives the same number; an empty name gives 0 and an
// unknown one -2.
TEST(NetErrorTest, NamesBecomeTheEngineNumbers) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"", 0},
        {"net::ERR_NAME_NOT_RESOLVED", -105},
        {"ERR_NAME_NOT_RESOLVED", -105},
        {"net::ERR_CONNECTION_REFUSED", -102},
        {"net::ERR_ABORTED", -3},
        {"net::ERR_SOMETHING_NEW", -2},
    };
    for (const auto& c : cases) EXPECT_EQ(NetErrorCode(c.text), c.code) << c.text;
}
