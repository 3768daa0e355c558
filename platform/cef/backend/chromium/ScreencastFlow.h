// How screencast frames are paced between the browser and a panel's
// decoder. The browser keeps sending while fewer than two of its frames are
// unacknowledged; acknowledging on receipt lets it encode the next frame
// while ours is being decoded, so encoding, transfer and decoding overlap.
// Unbounded, that would pile frames up behind a slow decoder: a frame is
// acknowledged on receipt only while at most kMaxInFlight frames are
// received and not yet decoded; the acknowledgements owed beyond that go
// out, oldest first, as the decoder catches up.
//
// Not thread-safe: its owner holds the lock (frames are received on the
// connection's reader thread and decoded on the decoder's).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace cefimpl::chromium {

class ScreencastFlow {
public:
    static constexpr int kMaxInFlight = 2;

    // A frame came, to be acknowledged with `ackId`: the acknowledgement to
    // send now, if any.
    std::optional<int64_t> Received(int64_t ackId);
    // One frame received was decoded or dropped: an acknowledgement owed,
    // if one may go now.
    std::optional<int64_t> Done();
    // The screencast stopped or started afresh: nothing is owed.
    void Reset();
    int InFlight() const { return m_inFlight; }

private:
    int m_inFlight = 0;
    std::deque<int64_t> m_owed;
};

}  // namespace cefimpl::chromium
