// The band across the top of a panel whose page or browser died: what
// happened, and for a retryable one, a click on it that reloads the page.
// Set from any thread; painted and clicked on the window's thread.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

namespace cefimpl::chromium {

class NoticeBand {
public:
    // Any thread: the band shows `notice` (none when empty); true when that
    // changed what it shows, so the window must paint again.
    bool Show(const std::wstring& notice, bool retryable);
    // Over the top of `client`, when there is a notice.
    void Paint(HDC dc, const RECT& client) const;
    // A press or release of the left button that the band takes (a
    // retryable band takes both, so the page under it gets half a click
    // neither way); `retry` is set on the release.
    bool Takes(UINT message, LPARAM lParam, bool& retry) const;

private:
    mutable std::mutex m_lock;
    std::wstring m_notice;
    bool m_retryable = false;
};

}  // namespace cefimpl::chromium
