// Commands and their answers, events by method and session, and what is
// left when a connection or a target goes away.
#include "cef/backend/chromium/CdpSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cefimpl::chromium::CdpResponse;
using cefimpl::chromium::CdpSession;
using nlohmann::json;
using Dispatched = CdpSession::Dispatched;

// A session whose answers and events are written down as they arrive.
class CdpSessionTest : public testing::Test {
protected:
    // The name says which command was answered. Success records the dumped result; failure records
    // the error code, a space and the message.
    CdpSession::ResponseHandler Record(const std::string& name) {
        return [this, name](const CdpResponse& response) {
            const std::string outcome =
                response.ok ? response.result.dump()
                            : std::to_string(response.errorCode) + " " + response.errorMessage;
            heard.push_back(name + ": " + outcome);
        };
    }
    // The returned id can be passed to Off. Each event logs as method@session followed by the
    // dumped params.
    CdpSession::HandlerId Listen(const std::string& method, const std::string& sessionId) {
        return session.On(method, sessionId, [this, method, sessionId](const json& params) {
            heard.push_back(method + "@" + sessionId + " " + params.dump());
        });
    }

    CdpSession session;
    std::vector<std::string> heard;
};

// Ids count up from 1 with each command. Omitted params become {}, while nullptr leaves the params
// key out. sessionId appears only when it is given. Every command stays pending until it is
// answered.
TEST_F(CdpSessionTest, CommandsAreNumberedFromOne) {
    EXPECT_EQ(json::parse(session.Command("Target.getTargets")),
              json::parse(R"({"id":1,"method":"Target.getTargets","params":{}})"));
    EXPECT_EQ(
        json::parse(session.Command("Page.navigate", {{"url", "about:blank"}}, "S1")),
        json::parse(
            R"({"id":2,"method":"Page.navigate","params":{"url":"about:blank"},"sessionId":"S1"})"));
    EXPECT_EQ(json::parse(session.Command("Page.enable", nullptr)),
              json::parse(R"({"id":3,"method":"Page.enable"})"));
    EXPECT_EQ(session.PendingCount(), 3u);
}

// The invalid 0xff byte becomes U+FFFD instead of making the dump throw.
TEST_F(CdpSessionTest, BrokenUtf8InParametersIsReplacedNotThrown) {
    const std::string text = session.Command("Input.insertText", {{"text", "a\xff"}});
    EXPECT_EQ(json::parse(text)["params"]["text"], "a\xef\xbf\xbd");
}

// Answers match by id, not by arrival order. Each handler runs once and its entry is removed,
// which leaves nothing pending.
TEST_F(CdpSessionTest, AnswersFindTheirCommandsInAnyOrder) {
    session.Command("A", json::object(), "", Record("A"));
    session.Command("B", json::object(), "S1", Record("B"));
    session.Command("C", json::object(), "", Record("C"));
    EXPECT_EQ(session.Dispatch(R"({"id":3,"result":{"x":3}})"), Dispatched::kResponse);
    EXPECT_EQ(session.Dispatch(R"({"id":1,"error":{"code":-32601,"message":"'A' wasn't found"}})"),
              Dispatched::kResponse);
    EXPECT_EQ(session.Dispatch(R"({"id":2,"result":{},"sessionId":"S1"})"), Dispatched::kResponse);
    EXPECT_EQ(heard,
              (std::vector<std::string>{R"(C: {"x":3})", "A: -32601 'A' wasn't found", "B: {}"}));
    EXPECT_EQ(session.PendingCount(), 0u);
}

// A command without a handler still holds its id. An answer with no result still counts as a
// response. Once an id is answered, it is gone, so a repeat or an id never sent gives kUnknownId.
TEST_F(CdpSessionTest, AnAnswerIsTakenOnce) {
    session.Command("A", json::object(), "", Record("A"));
    session.Command("B");  // nobody waits for this answer, but it is still expected
    EXPECT_EQ(session.Dispatch(R"({"id":1,"result":{}})"), Dispatched::kResponse);
    EXPECT_EQ(session.Dispatch(R"({"id":1,"result":{}})"), Dispatched::kUnknownId);
    EXPECT_EQ(session.Dispatch(R"({"id":2})"), Dispatched::kResponse);
    EXPECT_EQ(session.Dispatch(R"({"id":7,"result":{}})"), Dispatched::kUnknownId);
    EXPECT_EQ(heard, std::vector<std::string>{"A: {}"});
}

// An error that is not an object, or whose fields have the wrong types, still fails the command,
// with code 0 and an empty message.
TEST_F(CdpSessionTest, MalformedErrorsStillFailTheCommand) {
    session.Command("A", json::object(), "", Record("A"));
    session.Command("B", json::object(), "", Record("B"));
    session.Dispatch(R"({"id":1,"error":"gone"})");
    session.Dispatch(R"({"id":2,"error":{"code":"x","message":5}})");
    EXPECT_EQ(heard, (std::vector<std::string>{"A: 0 ", "B: 0 "}));
}

// A message without sessionId matches handlers registered under "", and missing params reach the
// handler as {}. The S1 handler never sees S2's event, which therefore goes unhandled.
TEST_F(CdpSessionTest, EventsGoByMethodAndSession) {
    Listen("Page.loadEventFired", "S1");
    Listen("Page.loadEventFired", "");
    Listen("Target.attachedToTarget", "");
    EXPECT_EQ(session.Dispatch(
                  R"({"method":"Page.loadEventFired","params":{"timestamp":1},"sessionId":"S1"})"),
              Dispatched::kEvent);
    EXPECT_EQ(session.Dispatch(
                  R"({"method":"Page.loadEventFired","params":{"timestamp":2},"sessionId":"S2"})"),
              Dispatched::kUnhandledEvent);
    EXPECT_EQ(session.Dispatch(R"({"method":"Page.loadEventFired"})"), Dispatched::kEvent);
    EXPECT_EQ(session.Dispatch(R"({"method":"Page.frameNavigated","params":{},"sessionId":"S1"})"),
              Dispatched::kUnhandledEvent);
    EXPECT_EQ(heard, (std::vector<std::string>{R"(Page.loadEventFired@S1 {"timestamp":1})",
                                               "Page.loadEventFired@ {}"}));
}

// Handlers of one event run in the order they were registered, and Off removes only the one whose
// id it is given.
TEST_F(CdpSessionTest, HandlersOfOneEventRunInOrderUntilRemoved) {
    session.On("E", "", [this](const json&) { heard.push_back("first"); });
    const CdpSession::HandlerId second =
        session.On("E", "", [this](const json&) { heard.push_back("second"); });
    session.On("E", "", [this](const json&) { heard.push_back("third"); });
    session.Dispatch(R"({"method":"E"})");
    session.Off(second);
    session.Dispatch(R"({"method":"E"})");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "third", "first", "third"}));
}

// The response handler sends a command and subscribes while being dispatched. The single pending
// command afterwards is the attachToTarget sent from inside it.
TEST_F(CdpSessionTest, HandlersMaySendAndSubscribeAtOnce) {
    // Handlers run outside the session's lock; holding it here would hang.
    session.Command("Target.createTarget", json::object(), "", [this](const CdpResponse&) {
        session.Command("Target.attachToTarget");
        Listen("Page.loadEventFired", "S1");
    });
    CdpSession::HandlerId once = 0;
    // once is captured by reference because its value is known only after On returns. The
    // handler's Off removes it, so the second targetCreated goes unhandled.
    once =
        session.On("Target.targetCreated", "", [this, &once](const json&) { session.Off(once); });
    session.Dispatch(R"({"id":1,"result":{"targetId":"T"}})");
    EXPECT_EQ(session.Dispatch(R"({"method":"Target.targetCreated"})"), Dispatched::kEvent);
    EXPECT_EQ(session.Dispatch(R"({"method":"Target.targetCreated"})"),
              Dispatched::kUnhandledEvent);
    EXPECT_EQ(session.PendingCount(), 1u);
    EXPECT_EQ(session.Dispatch(R"({"method":"Page.loadEventFired","sessionId":"S1"})"),
              Dispatched::kEvent);
}

// value("n", 0) throws when n is a string. Dispatch then returns kMalformed, yet the next handler
// still runs. A throwing response handler likewise still takes its command off the pending list.
TEST_F(CdpSessionTest, AHandlerThatThrowsOnAFieldLosesOnlyThatMessage) {
    // A strict read of a field of another type, as json's own value() does.
    session.On("E", "", [this](const json& params) {
        heard.push_back("strict " + std::to_string(params.value("n", 0)));
    });
    session.On("E", "", [this](const json&) { heard.push_back("next handler"); });
    session.Command("A", json::object(), "",
                    [](const CdpResponse& response) { (void)response.result.at("missing"); });
    EXPECT_EQ(session.Dispatch(R"({"method":"E","params":{"n":"seven"}})"), Dispatched::kMalformed);
    EXPECT_EQ(session.Dispatch(R"({"id":1,"result":{}})"), Dispatched::kMalformed);
    EXPECT_EQ(session.Dispatch(R"({"method":"E","params":{"n":7}})"), Dispatched::kEvent);
    EXPECT_EQ(heard, (std::vector<std::string>{"next handler", "strict 7", "next handler"}));
    EXPECT_EQ(session.PendingCount(), 0u);
}

// Text that does not parse, a value that is not an object, an id that is not an integer, a method
// that is not a string, or a message with neither id nor method all give kMalformed. None of these
// touch the pending command.
TEST_F(CdpSessionTest, RefusesMessagesThatAreNeitherAnswerNorEvent) {
    session.Command("A", json::object(), "", Record("A"));
    const char* const malformed[] = {
        "",
        "not json",
        "{\"id\":1",
        "[]",
        "42",
        "null",
        R"({"id":"1","result":{}})",
        R"({"id":1.5,"result":{}})",
        R"({"id":null})",
        R"({"method":3})",
        R"({"params":{}})",
        "{}",
    };
    for (const char* text : malformed)
        EXPECT_EQ(session.Dispatch(text), Dispatched::kMalformed) << text;
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(session.PendingCount(), 1u);
}

// Every waiting handler gets code 0 with the given message. Pending then empties, so a late answer
// finds an unknown id.
TEST_F(CdpSessionTest, ALostConnectionFailsEveryWaitingCommand) {
    session.Command("A", json::object(), "", Record("A"));
    session.Command("B", json::object(), "S1", Record("B"));
    session.FailPending("connection closed");
    EXPECT_EQ(heard,
              (std::vector<std::string>{"A: 0 connection closed", "B: 0 connection closed"}));
    EXPECT_EQ(session.PendingCount(), 0u);
    EXPECT_EQ(session.Dispatch(R"({"id":1,"result":{}})"), Dispatched::kUnknownId);
}

// Only the S1 command fails, with "target detached", and only S1's handlers go. The S2 command
// stays pending and is still matched by id 2, even though that answer carries no sessionId.
TEST_F(CdpSessionTest, ADetachedTargetTakesOnlyItsOwnCommandsAndHandlers) {
    session.Command("A", json::object(), "S1", Record("A"));
    session.Command("B", json::object(), "S2", Record("B"));
    Listen("E", "S1");
    Listen("E", "S2");
    session.ForgetSession("S1");
    EXPECT_EQ(heard, std::vector<std::string>{"A: 0 target detached"});
    EXPECT_EQ(session.Dispatch(R"({"method":"E","sessionId":"S1"})"), Dispatched::kUnhandledEvent);
    EXPECT_EQ(session.Dispatch(R"({"method":"E","sessionId":"S2"})"), Dispatched::kEvent);
    EXPECT_EQ(session.Dispatch(R"({"id":2,"result":{}})"), Dispatched::kResponse);
}

}  // namespace
