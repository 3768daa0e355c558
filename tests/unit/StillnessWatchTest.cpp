// When a page counts as still, and which lossless captures may be shown.
#include "cef/backend/chromium/StillnessWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cefimpl::chromium::StillnessWatch;

// With 300 ms, a capture is due at the first look at least 300 ms after the last changed frame,
// and once per still spell. Trace: after m100, c399 is 299 ms on and not due, while c400 is 300 ms
// on and due. A look timed before the last frame counts as no stillness.
TEST(StillnessWatchTest, OneCapturePerStillSpell) {
    // Steps: "m<t>" a changed frame at t, "c<t>" a look at t (outcome "due"
    // or "-"), "x" the screencast stopped.
    const struct {
        const char* what;
        std::vector<std::string> steps;
        std::vector<std::string> due;
    } cases[] = {
        {"nothing before the first frame", {"c0", "c5000"}, {"-", "-"}},
        {"still after the moment, not before", {"m100", "c399", "c400"}, {"-", "-", "due"}},
        {"once per still spell", {"m0", "c300", "c900", "c5000"}, {"-", "due", "-", "-"}},
        {"a page that keeps moving is never captured",
         {"m0", "m200", "c250", "m400", "c600"},
         {"-", "-", "-", "-", "-"}},
        {"moving again gives a new spell",
         {"m0", "c300", "m1000", "c1300"},
         {"-", "due", "-", "due"}},
        {"a clock behind the last frame is no stillness", {"m500", "c100"}, {"-", "-"}},
        {"a stopped screencast forgets its frames", {"m0", "x", "c1000"}, {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillnessWatch watch(300);
        std::vector<std::string> due;
        for (const std::string& step : c.steps) {
            // "x" carries no time, so it reads as 0.
            const uint64_t at = step.size() > 1 ? std::stoull(step.substr(1)) : 0;
            if (step[0] == 'm') watch.Moved(at);
            if (step[0] == 'x') watch.Reset();
            // CaptureDue runs only for "c" steps, because of the short-circuit, so moves and
            // resets never count as looks.
            due.push_back(step[0] == 'c' && watch.CaptureDue(at) ? "due" : "-");
        }
        EXPECT_EQ(due, c.due);
    }
}

// CaptureDue's value is kept and later checked by Fresh; a Moved or a Reset after the look makes
// that capture stale.
TEST(StillnessWatchTest, CaptureShownOnlyWhenNothingMovedSinceAsked) {
    const struct {
        const char* what;
        bool moveAfterAsking;
        bool resetAfterAsking;
        bool fresh;
    } cases[] = {
        {"the page stayed still", false, false, true},
        {"a frame came meanwhile", true, false, false},
        {"the screencast stopped meanwhile", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillnessWatch watch(300);
        watch.Moved(0);
        // 300 is exactly 300 ms after Moved(0), so a capture is due.
        const std::optional<uint64_t> capture = watch.CaptureDue(300);
        ASSERT_TRUE(capture);
        if (c.moveAfterAsking) watch.Moved(350);
        if (c.resetAfterAsking) watch.Reset();
        EXPECT_EQ(watch.Fresh(*capture), c.fresh);
    }
}

}  // namespace
