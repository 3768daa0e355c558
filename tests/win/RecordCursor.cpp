/*
 * Watches the records cef_testing keeps, from a fixed start onward. Matching filters the records
 * since that start by kind, and by browser unless browserId is 0. Both waits pump messages and
 * rerun Matching until it finds what they need.
 */
#include "RecordCursor.h"

#include "Pumping.h"

#include <cstdint>

RecordCursor::RecordCursor(Start start) {
    // Only kFromNow asks RecordsSince for a start position; any other Start leaves m_start as
    // initialized.
    if (start == kFromNow) cef_testing::RecordsSince(SIZE_MAX, &m_start);
}

std::vector<cef_testing::Record> RecordCursor::Matching(const std::string& kind,
                                                        int browserId) const {
    std::vector<cef_testing::Record> matching;
    for (auto& record : cef_testing::RecordsSince(m_start, nullptr)) {
        if (record.kind == kind && (browserId == 0 || record.browserId == browserId)) {
            matching.push_back(record);
        }
    }
    return matching;
}

bool RecordCursor::WaitFor(const std::string& kind, int browserId, cef_testing::Record* found,
                           std::function<bool(const cef_testing::Record&)> match,
                           unsigned timeoutMs) const {
    return PumpUntil(
        [&] {
            for (auto& record : Matching(kind, browserId)) {
                // A null match accepts the first record of the kind; otherwise the first record
                // that match approves is taken.
                if (match && !match(record)) continue;
                if (found) *found = record;
                return true;
            }
            return false;
        },
        timeoutMs);
}

std::vector<cef_testing::Record> RecordCursor::WaitForCount(const std::string& kind, int browserId,
                                                            size_t count) const {
    std::vector<cef_testing::Record> found;
    PumpUntil([&] {
        found = Matching(kind, browserId);
        return found.size() >= count;
    });
    // After a timeout this holds whatever matched so far, which may be fewer than count.
    return found;
}
