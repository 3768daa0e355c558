/*
 * Keeps a process-wide queue of records, guarded by one mutex and filled only after Keep() is
 * called. Add shortens long fields and drops the oldest record once the queue passes kMaxRecords.
 * g_firstSequence counts those drops, so each record keeps its sequence number and Since can
 * resume from it.
 */
#include "cef/backend/RecordLog.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace cefimpl {
namespace {

constexpr size_t kMaxRecords = 50000;
// A megabyte message would otherwise sit in the log twice (both directions).
constexpr size_t kMaxFieldUnits = 64 * 1024;

std::atomic<bool> g_kept{false};
std::mutex g_mutex;
std::deque<cef_testing::Record> g_records;
// Sequence number of g_records.front(); it goes up by one for each record dropped.
size_t g_firstSequence = 0;

}  // namespace

void RecordLog::Keep() { g_kept = true; }

bool RecordLog::IsKept() { return g_kept; }

void RecordLog::Add(int browserId, const std::string& kind, std::vector<std::u16string> fields) {
    if (!g_kept) return;
    for (std::u16string& field : fields) {
        if (field.size() > kMaxFieldUnits) field.resize(kMaxFieldUnits);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(cef_testing::Record{browserId, kind, std::move(fields)});
    if (g_records.size() > kMaxRecords) {
        g_records.pop_front();
        ++g_firstSequence;
    }
}

std::vector<cef_testing::Record> RecordLog::Since(size_t from, size_t* next) {
    std::lock_guard<std::mutex> lock(g_mutex);
    size_t end = g_firstSequence + g_records.size();
    std::vector<cef_testing::Record> out;
    // A `from` that was already dropped starts at the oldest kept record, e.g. first 10 with 5
    // kept and from 3 yields 10..14, and next is 15.
    for (size_t sequence = std::max(from, g_firstSequence); sequence < end; ++sequence) {
        out.push_back(g_records[sequence - g_firstSequence]);
    }
    if (next) *next = end;
    return out;
}

}  // namespace cefimpl
