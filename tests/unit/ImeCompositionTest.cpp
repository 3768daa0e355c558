#include "cef/backend/chromium/ImeComposition.h"

#include <gtest/gtest.h>

#include <string>

using namespace cefimpl::chromium;

namespace {

std::string Shown(const std::optional<nlohmann::json>& params) {
    if (!params) return "-";
    return (*params)["text"].get<std::string>() + "@" +
           std::to_string((*params)["selectionStart"].get<long>()) + ":" +
           std::to_string((*params)["selectionEnd"].get<long>());
}

}  // namespace

TEST(ImeCompositionTest, TheCompositionShowsWithItsCaret) {
    const struct {
        const char* what;
        std::u16string text;
        long caret;
        const char* shown;
    } cases[] = {
        {"the caret where the method puts it", u"ni hao", 2, "ni hao@2:2"},
        {"no caret: at the end", u"\u4f60\u597d", -1, "\u4f60\u597d@2:2"},
        {"a caret past the end: at the end", u"ni", 9, "ni@2:2"},
        {"a character outside the basic plane counts two units", u"\U0001F600a", -1,
         "\xf0\x9f\x98\x80"
         "a@3:3"},
    };
    for (const auto& c : cases) {
        ImeComposition ime;
        EXPECT_EQ(Shown(ime.Composed(c.text, c.caret)), c.shown) << c.what;
        EXPECT_TRUE(ime.Composing()) << c.what;
    }
}

TEST(ImeCompositionTest, WhatIsNeverCommittedIsTakenBackOnce) {
    ImeComposition ime;
    // Nothing composed, nothing to end.
    EXPECT_EQ(Shown(ime.Composed(u"", -1)), "-");
    EXPECT_EQ(Shown(ime.Ended()), "-");
    // Emptied, as input methods do just before they commit: nothing yet;
    // the commit replaces it, or the end takes it out.
    ime.Composed(u"n", -1);
    EXPECT_EQ(Shown(ime.Composed(u"", -1)), "-");
    EXPECT_TRUE(ime.Composing());
    EXPECT_EQ(Shown(ime.Ended()), "@0:0");
    // Composed and ended without a commit: taken out once.
    ime.Composed(u"ni", -1);
    EXPECT_EQ(Shown(ime.Ended()), "@0:0");
    EXPECT_EQ(Shown(ime.Ended()), "-");
    // Committed: the committed text replaced it, nothing to take back.
    ime.Composed(u"ni", -1);
    ime.Committed();
    EXPECT_FALSE(ime.Composing());
    EXPECT_EQ(Shown(ime.Ended()), "-");
}
