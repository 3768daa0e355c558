// Fields of the browser's messages read as the type they must have.
#include "cef/backend/chromium/JsonField.h"

#include <gtest/gtest.h>

namespace {

using namespace cefimpl::chromium;
using nlohmann::json;

TEST(JsonField, AFieldOfAnotherTypeOrOutOfRangeGivesTheFallback) {
    const json message = json::parse(R"({
        "text": "t", "int": 7, "negative": -3, "big": 4294967296, "fraction": 2.5,
        "flag": true, "object": {"a": 1}, "null": null, "list": [1]})");
    const struct {
        const char* field;
        std::string text;
        int integer;
        double number;
        bool flag;
        bool object;
    } cases[] = {
        {"text", "t", -1, -1, false, false},      {"int", "-", 7, 7, false, false},
        {"negative", "-", -3, -3, false, false},  {"big", "-", -1, 4294967296.0, false, false},
        {"fraction", "-", -1, 2.5, false, false}, {"flag", "-", -1, -1, true, false},
        {"object", "-", -1, -1, false, true},     {"null", "-", -1, -1, false, false},
        {"list", "-", -1, -1, false, false},      {"absent", "-", -1, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(StringField(message, c.field, "-"), c.text);
        EXPECT_EQ(IntField(message, c.field, -1), c.integer);
        EXPECT_EQ(NumberField(message, c.field, -1), c.number);
        EXPECT_EQ(BoolField(message, c.field, false), c.flag);
        EXPECT_EQ(
            ObjectField(message, c.field).is_object() && !ObjectField(message, c.field).empty(),
            c.object);
    }
    // Not an object at all: every field is absent.
    EXPECT_EQ(IntField(json::array({1}), "0", -1), -1);
    EXPECT_TRUE(ObjectField(json("x"), "x").empty());
}

}  // namespace
