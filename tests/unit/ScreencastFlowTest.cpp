// How screencast frames are acknowledged: at once while the decoder keeps
// up, owed while more than two frames wait, and never owed across a restart.
#include "cef/backend/chromium/ScreencastFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <optional>
#include <vector>

namespace {

using cefimpl::chromium::ScreencastFlow;

// Steps: "r<id>" a frame received, "d" one decoded, "x" a restart. Each
// step's outcome is the acknowledgement it sends ("-" for none).
std::vector<std::string> Acknowledged(const std::vector<std::string>& steps, ScreencastFlow& flow) {
    std::vector<std::string> sent;
    for (const std::string& step : steps) {
        std::optional<int64_t> ack;
        if (step[0] == 'r') ack = flow.Received(std::stoll(step.substr(1)));
        if (step == "d") ack = flow.Done();
        if (step == "x") flow.Reset();
        sent.push_back(ack ? std::to_string(*ack) : "-");
    }
    return sent;
}

TEST(ScreencastFlowTest, AcknowledgesOnReceiptWhileTheDecoderKeepsUp) {
    const struct {
        const char* what;
        std::vector<std::string> steps;
        std::vector<std::string> sent;
        int inFlight;
    } cases[] = {
        {"a decoder that keeps up: every frame answered on receipt",
         {"r1", "d", "r2", "d", "r3", "d"},
         {"1", "-", "2", "-", "3", "-"},
         0},
        {"two frames waiting for the decoder are both answered",
         {"r1", "r2", "d", "d"},
         {"1", "2", "-", "-"},
         0},
        {"a third waits until the decoder is done with one",
         {"r1", "r2", "r3", "d", "d", "d"},
         {"1", "2", "-", "3", "-", "-"},
         0},
        {"what is owed goes out oldest first, one per frame done",
         {"r1", "r2", "r3", "r4", "d", "d", "d", "d"},
         {"1", "2", "-", "-", "-", "3", "4", "-"},
         0},
        {"a frame behind two undecoded ones waits its turn",
         {"r1", "r2", "r3", "d", "r4"},
         {"1", "2", "-", "3", "-"},
         3},
        {"after a restart nothing is owed and a late decode changes nothing",
         {"r1", "r2", "r3", "x", "d", "r5"},
         {"1", "2", "-", "-", "-", "5"},
         1},
        {"decoding more than was received owes nothing", {"d", "r1"}, {"-", "1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreencastFlow flow;
        EXPECT_EQ(Acknowledged(c.steps, flow), c.sent);
        EXPECT_EQ(flow.InFlight(), c.inFlight);
    }
}

}  // namespace
