#include "cef/backend/chromium/ScreencastFlow.h"

namespace cefimpl::chromium {

std::optional<int64_t> ScreencastFlow::Received(int64_t ackId) {
    ++m_inFlight;
    if (m_inFlight <= kMaxInFlight && m_owed.empty()) return ackId;
    m_owed.push_back(ackId);
    return std::nullopt;
}

std::optional<int64_t> ScreencastFlow::Done() {
    // A frame still being decoded when the screencast restarted ends after
    // the reset; it owes nothing.
    if (m_inFlight == 0) return std::nullopt;
    --m_inFlight;
    if (m_owed.empty() || m_inFlight > kMaxInFlight) return std::nullopt;
    const int64_t ackId = m_owed.front();
    m_owed.pop_front();
    return ackId;
}

void ScreencastFlow::Reset() {
    m_inFlight = 0;
    m_owed.clear();
}

}  // namespace cefimpl::chromium
