// The client's answer to an authentication challenge; the first answer
// counts, is recorded and goes on to whoever paused the request. A callback
// let go of without an answer cancels, so no request waits forever.
#pragma once

#include "cef/CefClient.h"

#include <atomic>
#include <functional>

namespace cefimpl {

class CefAuthCallbackImpl : public CefAuthCallback {
public:
    // Any thread: `provide` false cancels the challenge.
    using Answer =
        std::function<void(bool provide, const CefString& username, const CefString& password)>;

    explicit CefAuthCallbackImpl(int browserId, Answer answer = {})
        : m_browserId(browserId), m_answer(std::move(answer)) {}
    ~CefAuthCallbackImpl() override;

    void Continue(const CefString& username, const CefString& password) override;
    void Cancel() override;

private:
    const int m_browserId;
    const Answer m_answer;
    std::atomic<bool> m_answered{false};

    IMPLEMENT_REFCOUNTING(CefAuthCallbackImpl);
};

}  // namespace cefimpl
