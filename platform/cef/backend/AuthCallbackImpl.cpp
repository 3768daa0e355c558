/*
 * Records the client's answer to an authentication challenge and hands it to the stored answer
 * function; the destructor cancels, so a dropped callback still answers.
 */
#include "cef/backend/AuthCallbackImpl.h"

#include "cef/backend/RecordLog.h"

namespace cefimpl {

CefAuthCallbackImpl::~CefAuthCallbackImpl() { Cancel(); }

void CefAuthCallbackImpl::Continue(const CefString& username, const CefString& password) {
    // exchange lets only the first of Continue, Cancel or destruction count, even across threads.
    if (m_answered.exchange(true)) return;
    RecordLog::Add(m_browserId, "auth",
                   {u"continued", username.ToString16(), password.ToString16()});
    if (m_answer) m_answer(true, username, password);
}

void CefAuthCallbackImpl::Cancel() {
    if (m_answered.exchange(true)) return;
    RecordLog::Add(m_browserId, "auth", {u"canceled", u"", u""});
    if (m_answer) m_answer(false, CefString(), CefString());
}

}  // namespace cefimpl
