// When a dead panel comes back by itself and when it waits for the player.
#include "cef/backend/chromium/RecoveryAllowance.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cefimpl::chromium::RecoveryAllowance;

// With 60000 ms, the first failure recovers by itself; a later one does so only when at least
// 60000 ms have passed since the last automatic recovery. Tracing {0, 50000, 60000, 70000}: 0
// recovers, 50000 waits, 60000 is exactly 60000 after 0 and recovers, and 70000 waits. {5, 60005}
// shows the bound is inclusive.
TEST(RecoveryAllowanceTest, OnceThenOnlyAfterAQuietWhile) {
    const struct {
        const char* what;
        std::vector<uint64_t> failures;  // times, ms
        std::vector<bool> automatic;
    } cases[] = {
        {"the first failure comes back by itself", {5}, {true}},
        {"a second one soon after waits", {5, 2000}, {true, false}},
        {"and so does every one after it", {5, 2000, 4000, 30000}, {true, false, false, false}},
        {"a quiet minute gives the allowance back", {5, 60005}, {true, true}},
        {"counted from the last recovery, not the last failure",
         {0, 50000, 60000, 70000},
         {true, false, true, false}},
        {"a failure at time zero counts", {0, 1}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecoveryAllowance allowance(60000);
        std::vector<bool> automatic;
        for (uint64_t at : c.failures) automatic.push_back(allowance.Failed(at));
        EXPECT_EQ(automatic, c.automatic);
    }
}

}  // namespace
