/*
 * Grants recovery unless one was granted less than m_quietMs before; a refusal keeps that time.
 */
#include "cef/backend/chromium/RecoveryAllowance.h"

namespace cefimpl::chromium {

bool RecoveryAllowance::Failed(uint64_t nowMs) {
    if (m_lastRecovery && nowMs - *m_lastRecovery < m_quietMs) return false;
    m_lastRecovery = nowMs;
    return true;
}

}  // namespace cefimpl::chromium
