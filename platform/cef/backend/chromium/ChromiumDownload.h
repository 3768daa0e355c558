// One download of the Chromium backend. Chromium saves the file under the
// download's guid in the backend's staging folder from the start, while the
// client is asked where it goes (and, when the client says so, the user
// confirms that in the Save As dialog). Progress reaches the client once
// the place is chosen; the finished file is then moved there. A refusal, a
// cancelled dialog or the client's Cancel cancels it in Chromium too.
#pragma once

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/DownloadItemCallbackImpl.h"
#include "cef/backend/DownloadItemImpl.h"

#include <functional>
#include <memory>
#include <string>

namespace cefimpl::chromium {

class ChromiumDownload : public std::enable_shared_from_this<ChromiumDownload> {
public:
    // Any thread: has Chromium cancel its side of the download.
    using CancelInBrowser = std::function<void()>;

    ChromiumDownload(CefRefPtr<BrowserHostImpl> browser, const std::u16string& url,
                     const std::u16string& suggestedName, std::wstring stagedFile,
                     CancelInBrowser cancelInBrowser);

    // ---- UI thread ----
    // Asks the client (OnBeforeDownload).
    void Offer();
    // What Chromium says of it: "inProgress", "completed" or "canceled".
    void Progress(const std::string& state, int64_t received, int64_t total);
    // The browser ended with the download in flight: for the client it is
    // cancelled, and its partial file goes.
    void BrowserEnded();
    // Completed or cancelled, and the client told so.
    bool IsOver() const { return m_phase == kOver; }

private:
    enum Phase { kOffered, kAsking, kRunning, kOver };

    // Any thread: the client's Continue.
    void Continued(const CefString& path, bool showDialog);
    // Back on the UI thread with the place, or empty: the user cancelled.
    void OnUi(std::function<void(ChromiumDownload&)> work);
    void Placed(const std::wstring& path);
    // Does what the browser last said of the download: done, given up or going on.
    void FollowBrowser();
    void Report();
    void Complete();
    // Cancelled by the client, the user or Chromium: the client hears it.
    void Cancel(bool inBrowser);
    void DropStagedFile();

    CefRefPtr<BrowserHostImpl> m_browser;
    CefRefPtr<CefDownloadItemImpl> m_item;
    CefRefPtr<CefDownloadItemCallbackImpl> m_callback;
    const std::wstring m_stagedFile;
    const CancelInBrowser m_cancelInBrowser;

    // UI thread only.
    Phase m_phase = kOffered;
    std::string m_browserState = "inProgress";
    DownloadProgress m_progress;
    std::wstring m_path;
    ULONGLONG m_lastTick = 0;
};

}  // namespace cefimpl::chromium
