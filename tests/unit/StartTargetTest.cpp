// Which of a just-started browser's targets the first page takes.
#include "cef/backend/chromium/StartTarget.h"

#include <gtest/gtest.h>

namespace {

using cefimpl::chromium::StartTarget;
using nlohmann::json;

// Builds one target-info entry as the answer lists it; openerId is present only when an opener is
// given.
json Page(const char* id, const char* url, bool attached = false, const char* opener = nullptr) {
    json info = {{"targetId", id}, {"type", "page"}, {"url", url}, {"attached", attached}};
    if (opener) info["openerId"] = opener;
    return info;
}

// One Found, then one Take, on a fresh StartTarget.
std::string Chosen(const json& targets) {
    StartTarget start;
    start.Found(targets);
    return start.Take();
}

// Only the first entry that is a page, at about:blank, not attached, with no opener and a string
// id, is taken.
TEST(StartTargetTest, TakesTheFirstEmptyPageNobodyHolds) {
    const json worker = {{"targetId", "W"}, {"type", "service_worker"}, {"url", "about:blank"}};
    struct Case {
        const char* what;
        json infos;
        const char* chosen;
    } cases[] = {
        {"the start page", json::array({Page("A", "about:blank")}), "A"},
        {"skips what is not an empty page",
         json::array({worker, Page("B", "http://127.0.0.1/login"), Page("C", "about:blank")}), "C"},
        {"skips a page somebody attached to",
         json::array({Page("D", "about:blank", true), Page("E", "about:blank")}), "E"},
        {"skips a window another page opened", json::array({Page("F", "about:blank", false, "A")}),
         ""},
        {"none at all", json::array(), ""},
        {"an id that is no string",
         json::array({{{"targetId", 7}, {"type", "page"}, {"url", "about:blank"}}}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Chosen({{"targetInfos", c.infos}}), c.chosen) << c.what;
    }
}

TEST(StartTargetTest, MalformedAnswersGiveNothing) {
    // A null answer, a top-level array, a targetInfos that is not an array, and entries that are
    // not objects all give "".
    for (const json& answer : {json(), json::array(), json{{"targetInfos", "A"}},
                               json{{"targetInfos", json::array({"A", 3, nullptr})}}}) {
        EXPECT_EQ(Chosen(answer), "") << answer.dump();
    }
}

TEST(StartTargetTest, TakenOnceAndForgottenOnANewStart) {
    StartTarget start;
    start.Found({{"targetInfos", json::array({Page("A", "about:blank")})}});
    EXPECT_EQ(start.Take(), "A");
    // Take empties what was found, so a second Take gives "".
    EXPECT_EQ(start.Take(), "");
    start.Found({{"targetInfos", json::array({Page("B", "about:blank")})}});
    // Each Found replaces what came before, even when it finds nothing.
    start.Found({{"targetInfos", json::array()}});
    EXPECT_EQ(start.Take(), "") << "a start without an empty page leaves none from before";
    start.Found({{"targetInfos", json::array({Page("C", "about:blank")})}});
    // Clear drops a found target before anyone takes it.
    start.Clear();
    EXPECT_EQ(start.Take(), "");
}

}  // namespace
