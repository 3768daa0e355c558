// Whether a panel whose page crashed, or whose browser ended, comes back by
// itself. Once: a second failure soon after waits for the player, so a page
// that crashes whenever it loads does not cycle for ever. After a quiet
// while the next failure is again recovered by itself.
#pragma once

#include <cstdint>
#include <optional>

namespace cefimpl::chromium {

class RecoveryAllowance {
public:
    static constexpr uint64_t kDefaultQuietMs = 60000;

    explicit RecoveryAllowance(uint64_t quietMs = kDefaultQuietMs) : m_quietMs(quietMs) {}

    // A failure at `nowMs` (a monotonic clock): true when it is recovered
    // by itself, false when the player is to be asked.
    bool Failed(uint64_t nowMs);

private:
    const uint64_t m_quietMs;
    std::optional<uint64_t> m_lastRecovery;
};

}  // namespace cefimpl::chromium
