// When a panel's page has stopped moving, so that its lossy screencast
// picture can be replaced by a lossless capture. A page is still once no
// changed frame has come for a moment; one capture is asked for per still
// spell, and its picture is shown only if nothing moved since it was asked
// for (a frame that came meanwhile is newer than the capture may be).
//
// Times are a monotonic clock in milliseconds. Not thread-safe: its owner
// holds the lock.
#pragma once

#include <cstdint>
#include <optional>

namespace cefimpl::chromium {

class StillnessWatch {
public:
    static constexpr uint64_t kDefaultStillMs = 300;

    explicit StillnessWatch(uint64_t stillMs = kDefaultStillMs) : m_stillMs(stillMs) {}

    // A frame that differs from the one before came at `nowMs`.
    void Moved(uint64_t nowMs);
    // At `nowMs`: the number of a capture to ask for now, once per still
    // spell; nothing before the first frame or while the page moves.
    std::optional<uint64_t> CaptureDue(uint64_t nowMs);
    // The capture numbered `capture` came back: whether it may be shown.
    bool Fresh(uint64_t capture) const;
    // The screencast stopped: what was seen no longer says anything.
    void Reset();

private:
    const uint64_t m_stillMs;
    std::optional<uint64_t> m_lastMove;
    uint64_t m_moves = 0;
    std::optional<uint64_t> m_capturedAfter;  // m_moves when the capture was asked for
};

}  // namespace cefimpl::chromium
