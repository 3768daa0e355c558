#include "cef/backend/chromium/StillnessWatch.h"

namespace cefimpl::chromium {

void StillnessWatch::Moved(uint64_t nowMs) {
    m_lastMove = nowMs;
    ++m_moves;
}

std::optional<uint64_t> StillnessWatch::CaptureDue(uint64_t nowMs) {
    if (!m_lastMove || m_capturedAfter == m_moves) return std::nullopt;
    // A clock read before the frame was noted may lag behind it.
    if (nowMs < *m_lastMove || nowMs - *m_lastMove < m_stillMs) return std::nullopt;
    m_capturedAfter = m_moves;
    return m_moves;
}

bool StillnessWatch::Fresh(uint64_t capture) const {
    return m_capturedAfter == capture && capture == m_moves;
}

void StillnessWatch::Reset() {
    m_lastMove.reset();
    m_capturedAfter.reset();
}

}  // namespace cefimpl::chromium
