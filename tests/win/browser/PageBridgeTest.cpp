// The page bridge in the render process: OpenGameWindow, the browser's
// "PopGameWindow" question and "BodyNoScroll", seen from the host window.
#include "BrowserTest.h"

#include <gtest/gtest.h>

using cef_testing::ScriptArg;
using Strings = std::vector<std::u16string>;

namespace {
// Shared by every test's SetUp, so all of them start from the same page address.
const char16_t kLoginUrl[] = u"http://127.0.0.1/login";
}

// A login page with one sub-frame ("frame1"), nothing focused.
class PageBridgeTest : public BrowserTest {
protected:
    // Loads two frames, clears focus in the sub-frame and then the main frame, and gives the main
    // frame a body, so every test starts from the same page state.
    void SetUp() override {
        BrowserTest::SetUp();
        ASSERT_TRUE(cef_testing::FinishLoad(m_id, 2, 200, kLoginUrl));
        ASSERT_EQ(WaitForHost(WM_BROWSER_LOADEND, 2).size(), 2u);
        // Passing false for the element means nothing is focused in that frame.
        ASSERT_TRUE(cef_testing::FocusElement(m_id, 1, false, false, u""));
        ASSERT_TRUE(cef_testing::FocusElement(m_id, 0, false, false, u""));
        ASSERT_TRUE(cef_testing::SetHasBody(m_id, 0, true));
    }

    // Waits for the next game request to reach the host.
    Strings NextGameRequest() {
        // Index of the request this call waits for. The post-increment makes successive calls
        // return successive requests, even when several have already arrived.
        const size_t seen = m_requestsSeen++;
        PumpUntil([&] { return GameRequests().size() > seen; });
        const auto requests = GameRequests();
        // If nothing arrives in time, a sentinel that matches no expected list makes the
        // comparison fail.
        return requests.size() > seen ? requests[seen] : Strings{u"<none>"};
    }

    std::u16string BodyAttribute(const std::u16string& name) {
        // Counts earlier answers, so the wait is for the answer to this query.
        const size_t answers = m_records.Matching("body-attribute", m_id).size();
        EXPECT_TRUE(cef_testing::QueryBodyAttribute(m_id, 0, name));
        const auto found = m_records.WaitForCount("body-attribute", m_id, answers + 1);
        // fields[2] is the attribute value; a missing or short answer gives the same sentinel as a
        // missing request.
        if (found.size() <= answers || found.back().fields.size() < 3) return u"<none>";
        return found.back().fields[2];
    }

    // Number of game requests already consumed by NextGameRequest.
    size_t m_requestsSeen = 0;
};

TEST_F(PageBridgeTest, OpenGameWindowSendsUrlThenCaptionThenEmptyFrameName) {
    struct Case {
        const char* what;
        std::vector<ScriptArg> args;
        Strings expected;
    };
    // Script arguments are (caption, url) and go out as url, caption and an empty frame name. A
    // non-string argument becomes an empty string, and a third argument is dropped.
    const Case cases[] = {
        {"caption and url",
         {ScriptArg::String(u"S1"), ScriptArg::String(u"http://127.0.0.1/game")},
         {u"http://127.0.0.1/game", u"S1", u""}},
        {"two numbers", {ScriptArg::Int(1), ScriptArg::Double(2.5)}, {u"", u"", u""}},
        {"a number for the caption",
         {ScriptArg::Int(7), ScriptArg::String(u"http://127.0.0.1/game")},
         {u"http://127.0.0.1/game", u"", u""}},
        {"caption only", {ScriptArg::String(u"S1")}, {u"", u"S1", u""}},
        {"no arguments", {}, {u"", u"", u""}},
        {"a third argument",
         {ScriptArg::String(u"二区"), ScriptArg::String(u"http://127.0.0.1/g"),
          ScriptArg::String(u"x")},
         {u"http://127.0.0.1/g", u"二区", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cef_testing::CallFunction(m_id, 0, u"OpenGameWindow", c.args));
        EXPECT_EQ(NextGameRequest(), c.expected);
        const HostMessage last = Host().MessagesOf(WM_BROWSER_POPGAMEWINDOW).back();
        EXPECT_EQ(last.messageName, u"PopGameWindow");
        // All three arguments must be strings, even when the script passed numbers.
        EXPECT_EQ(last.argTypes, std::vector<int>(3, VTYPE_STRING));
    }
}

TEST_F(PageBridgeTest, OpenGameWindowInASubFrameGoesOutThroughTheSameBrowser) {
    ASSERT_TRUE(cef_testing::CallFunction(
        m_id, 1, u"OpenGameWindow",
        {ScriptArg::String(u"S2"), ScriptArg::String(u"http://127.0.0.1/game2")}));
    EXPECT_EQ(NextGameRequest(), (Strings{u"http://127.0.0.1/game2", u"S2", u""}));
    // The request from frame 1 is recorded as sent to the browser under the same browser id, with
    // the message name first.
    const auto sent = m_records.WaitForCount("to-browser", m_id, 1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().fields,
              (Strings{u"PopGameWindow", u"http://127.0.0.1/game2", u"S2", u""}));
}

TEST_F(PageBridgeTest, PopGameWindowRequestIsAnsweredWithTheFocusedElementsTitle) {
    struct Case {
        const char* what;
        int frame;
        bool element;
        bool hasTitle;
        std::u16string title;
        std::u16string expectedCaption;
    };
    // The caption comes from the title of the element focused in whichever frame has focus. No
    // element or no title gives an empty caption, while the url and frame name are taken from the
    // message.
    const Case cases[] = {
        {"titled link", 0, true, true, u"Server 7", u"Server 7"},
        {"link without title", 0, true, false, u"", u""},
        {"nothing focused", 0, false, false, u"", u""},
        {"titled link in the sub-frame", 1, true, true, u"二区", u"二区"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cef_testing::FocusElement(m_id, c.frame, c.element, c.hasTitle, c.title));
        // Lets the focus change reach the render process before the message is sent.
        SyncRender();
        ASSERT_TRUE(SendToRender(u"PopGameWindow", {u"http://127.0.0.1/game", u"main_game_2"}));
        EXPECT_EQ(NextGameRequest(),
                  (Strings{u"http://127.0.0.1/game", c.expectedCaption, u"main_game_2"}));
    }
}

TEST_F(PageBridgeTest, PopGameWindowRequestWithoutArgumentsIsAnsweredWithEmptyTexts) {
    ASSERT_TRUE(cef_testing::FocusElement(m_id, 0, true, true, u"Server 7"));
    SyncRender();
    ASSERT_TRUE(SendToRender(u"PopGameWindow", {}));
    // Without arguments, the url and frame name are empty, but the caption is still taken from the
    // focused element.
    EXPECT_EQ(NextGameRequest(), (Strings{u"", u"Server 7", u""}));
}

TEST_F(PageBridgeTest, BodyNoScrollTurnsTheBodysScrollingOff) {
    ASSERT_TRUE(SendToRender(u"BodyNoScroll", {}));
    SyncRender();
    // BodyNoScroll must leave the body's scroll attribute set to "no".
    EXPECT_EQ(BodyAttribute(u"scroll"), u"no");
}

TEST_F(PageBridgeTest, BodyNoScrollWithoutBodyChangesNothing) {
    ASSERT_TRUE(cef_testing::SetHasBody(m_id, 0, false));
    ASSERT_TRUE(SendToRender(u"BodyNoScroll", {}));
    SyncRender();
    // Without a body nothing is set, so the query reports an empty value.
    EXPECT_EQ(BodyAttribute(u"scroll"), u"");
}

TEST_F(PageBridgeTest, MessageNamesDifferingInLetterCaseAreNotRecognised) {
    // Message names are matched case-sensitively, so none of these variants may produce a game
    // request or change the body.
    for (const char16_t* name :
         {u"popgamewindow", u"POPGAMEWINDOW", u"bodynoscroll", u"BODYNOSCROLL", u"bodyNoScroll"}) {
        ASSERT_TRUE(SendToRender(name, {u"http://127.0.0.1/game", u"_game"}));
    }
    SyncRender();
    EXPECT_TRUE(GameRequests().empty());
    EXPECT_EQ(BodyAttribute(u"scroll"), u"");
}
