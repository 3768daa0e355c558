// A render process that dies or sends garbage: the browser process neither
// hangs nor falls over, says so, and starts a new render process on the
// next navigation.
#include "EngineTestSupport.h"
#include "HostWindow.h"
#include "RecordCursor.h"

#include "cef/CefTesting.h"
#include "handles/UniqueHandle.h"

#include <gtest/gtest.h>

namespace {

using namespace cef_testing;

class RenderFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_client = new TestClient();
        m_browser = OpenBrowser(m_client, m_host.Handle(), "http://failure.test/");
        ASSERT_TRUE(m_browser);
        m_id = m_browser->GetIdentifier();
        // This pid is the baseline that ExpectRecovery compares the new render process against.
        // Zero means no render process is known, and the test stops here.
        m_pid = RenderProcessId(m_id);
        ASSERT_NE(m_pid, 0u);
    }

    // The log is cleared first, so an "Echo-reply" from earlier cannot satisfy the wait. The
    // result is true only if the send is accepted and a reply arrives before WaitFor's timeout.
    bool EchoWorks() {
        m_client->Clear();
        CefRefPtr<CefProcessMessage> echo = CefProcessMessage::Create("Echo");
        echo->GetArgumentList()->SetString(0, "alive?");
        return m_browser->SendProcessMessage(PID_RENDERER, echo) &&
               m_client->WaitFor("OnProcessMessageReceived", nullptr, [](const ClientEvent& e) {
                   return e.message->GetName() == CefString("Echo-reply");
               });
    }

    // The browser goes on: its window stays, and the next load brings a new
    // render process that answers.
    void ExpectRecovery(const RecordCursor& records) {
        EXPECT_TRUE(IsWindow(m_browser->GetHost()->GetWindowHandle()));
        // Right after the failure, before any new load, a send to the renderer is expected to be
        // refused.
        EXPECT_FALSE(
            m_browser->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("Echo")));
        // Clearing before LoadURL means the context and load-end waits below match only events of
        // this navigation.
        m_client->Clear();
        m_browser->GetMainFrame()->LoadURL("http://failure.test/after");
        Record started;
        ASSERT_TRUE(records.WaitFor("render-started", m_id, &started));
        // The pid is compared as decimal text: pid 4321 becomes u"4321", and the new
        // render-started record must carry a different one.
        EXPECT_NE(started.fields[0], U16(std::to_string(m_pid)));
        // This waits for the "ContextCreated" report whose frame name is the empty string.
        ASSERT_TRUE(m_client->WaitForContext(u""));
        EXPECT_TRUE(m_client->WaitFor("OnLoadEnd"));
        EXPECT_NE(RenderProcessId(m_id), 0u);
        EXPECT_TRUE(EchoWorks());
    }

    void TearDown() override {
        // m_browser and m_client are checked because an ASSERT failure in SetUp can leave them
        // null. The forced close is awaited through OnBeforeClose before the fixture goes away.
        if (m_browser) m_browser->GetHost()->CloseBrowser(true);
        if (m_client) m_client->WaitFor("OnBeforeClose");
    }

    HostWindow m_host;
    CefRefPtr<TestClient> m_client;
    CefRefPtr<CefBrowser> m_browser;
    int m_id = 0;
    uint32_t m_pid = 0;
};

// The render process is killed only after the first "Flood-reply", so messages are really flowing
// when it dies.
TEST_F(RenderFailureTest, KilledWhileMessagesFlow) {
    RecordCursor records;
    CefRefPtr<CefProcessMessage> flood = CefProcessMessage::Create("Flood");
    flood->GetArgumentList()->SetInt(0, 100000);
    ASSERT_TRUE(m_browser->SendProcessMessage(PID_RENDERER, flood));
    ASSERT_TRUE(m_client->WaitFor("OnProcessMessageReceived", nullptr, [](const ClientEvent& e) {
        return e.message->GetName() == CefString("Flood-reply");
    }));
    // Messages keep going out as the process dies under them.
    ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(KillRenderProcess(m_id));
    // There are 200 sends of 10000 UTF-16 characters each, 2,000,000 in all. Their results are
    // ignored, since sends may start being refused once the process is gone.
    for (int i = 0; i < 200; ++i) {
        CefRefPtr<CefProcessMessage> echo = CefProcessMessage::Create("Echo");
        echo->GetArgumentList()->SetString(0, std::u16string(10000, u'x'));
        m_browser->SendProcessMessage(PID_RENDERER, echo);
    }
    // The clock started before the kill, so the 2000 ms limit covers the kill call and all 200
    // sends.
    EXPECT_LT(GetTickCount64() - start, 2000u) << "sending must never wait on the dead process";
    Record ended;
    ASSERT_TRUE(records.WaitFor("render-ended", m_id, &ended));
    // The record must hold exactly two fields: the old pid as text and u"killed".
    EXPECT_EQ(ended.fields, (std::vector<std::u16string>{U16(std::to_string(m_pid)), u"killed"}));
    // ExpectRecovery expects its first send to be refused, so the test first waits until the
    // browser reports no render process.
    ASSERT_TRUE(PumpUntil([&] { return RenderProcessId(m_id) == 0; }));
    ExpectRecovery(records);
}

// The same browser goes through every kind in turn, and each round's recovery supplies the render
// process for the next round.
TEST_F(RenderFailureTest, EveryKindOfGarbageEndsOnlyTheRenderProcess) {
    const int kinds[] = {kGarbageOversized, kGarbageUnknownType, kGarbageBadPayload};
    for (int kind : kinds) {
        SCOPED_TRACE("garbage kind " + std::to_string(kind));
        // The pid is re-read each round, because the previous round's ExpectRecovery started a new
        // render process.
        m_pid = RenderProcessId(m_id);
        ASSERT_NE(m_pid, 0u);
        RecordCursor records;
        ASSERT_TRUE(RenderSendsGarbage(m_id, kind));
        Record error, ended;
        ASSERT_TRUE(records.WaitFor("protocol-error", m_id, &error));
        // The || stops the test from indexing fields[0] when the record has no fields.
        EXPECT_FALSE(error.fields.empty() || error.fields[0].empty());
        ASSERT_TRUE(records.WaitFor("render-ended", m_id, &ended));
        EXPECT_EQ(ended.fields[1], u"protocol-error");
        // Ended for good, not left running.
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, m_pid));
        // A null handle means the pid could not be opened, so there is nothing to wait on.
        // Otherwise the process must exit within 5000 ms.
        if (process) {
            EXPECT_EQ(WaitForSingleObject(process.get(), 5000), WAIT_OBJECT_0);
        }
        ExpectRecovery(records);
    }
}

}  // namespace
