// The client's go-ahead for a download. The first Continue starts it; a
// callback let go of without one means the download was refused, and
// whoever offered it hears so.
#pragma once

#include "cef/CefClient.h"

#include <atomic>
#include <functional>

namespace cefimpl {

class CefBeforeDownloadCallbackImpl : public CefBeforeDownloadCallback {
public:
    // Any thread: the path the client chose and whether the user confirms it.
    using Start = std::function<void(const CefString& path, bool showDialog)>;
    using Refused = std::function<void()>;

    CefBeforeDownloadCallbackImpl(int browserId, Start start, Refused refused = {})
        : m_browserId(browserId), m_start(std::move(start)), m_refused(std::move(refused)) {}
    ~CefBeforeDownloadCallbackImpl() override;

    void Continue(const CefString& downloadPath, bool showDialog) override;

private:
    const int m_browserId;
    const Start m_start;
    const Refused m_refused;
    std::atomic<bool> m_continued{false};

    IMPLEMENT_REFCOUNTING(CefBeforeDownloadCallbackImpl);
};

}  // namespace cefimpl
