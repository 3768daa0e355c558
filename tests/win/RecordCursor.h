// Reads the engine's records from the moment it was made (or from the
// engine's start), pumping the test's messages while it waits.
#pragma once

#include "cef/CefTesting.h"

#include <functional>
#include <string>
#include <vector>

class RecordCursor {
public:
    enum Start { kFromNow, kFromEngineStart };
    explicit RecordCursor(Start start = kFromNow);

    // Records of `kind` (and of `browserId`, unless 0) since the start, oldest first.
    std::vector<cef_testing::Record> Matching(const std::string& kind, int browserId = 0) const;
    // Pumps messages until such a record that `match` accepts exists.
    bool WaitFor(const std::string& kind, int browserId = 0, cef_testing::Record* found = nullptr,
                 std::function<bool(const cef_testing::Record&)> match = nullptr,
                 unsigned timeoutMs = 10000) const;
    // Pumps messages until `count` such records exist; returns those there
    // are by then.
    std::vector<cef_testing::Record> WaitForCount(const std::string& kind, int browserId,
                                                  size_t count) const;

private:
    size_t m_start = 0;
};
