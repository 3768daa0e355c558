/*
 * A download passes through four phases: offered to the client, asking the user in a Save As
 * dialog, running once its place is known, and over. The client's answers may come on any thread
 * and are carried to the UI thread by OnUi, whose task holds a shared_ptr to the download.
 * Chromium's progress is recorded in every phase before over. Once running, FollowBrowser reports
 * progress, completes by moving the staged file, or cancels, depending on Chromium's last state.
 * Complete and Cancel set the phase to over, and from then on Placed, Progress and BrowserEnded do
 * nothing.
 */
#include "cef/backend/chromium/ChromiumDownload.h"

#include "cef/backend/PageEvents.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/chromium/SaveAsDialog.h"

#include <algorithm>
#include <filesystem>

namespace cefimpl::chromium {

ChromiumDownload::ChromiumDownload(CefRefPtr<BrowserHostImpl> browser, const std::u16string& url,
                                   const std::u16string& suggestedName, std::wstring stagedFile,
                                   CancelInBrowser cancelInBrowser)
    : m_browser(browser),
      m_item(new CefDownloadItemImpl(url, suggestedName)),
      m_callback(new CefDownloadItemCallbackImpl()),
      m_stagedFile(std::move(stagedFile)),
      m_cancelInBrowser(std::move(cancelInBrowser)) {
    m_lastTick = GetTickCount64();
}

void ChromiumDownload::Offer() {
    REQUIRE_UI_THREAD();
    // shared_from_this needs the download to be owned by a shared_ptr already; the callbacks hold
    // it, so the download lives until the client answers, however late.
    std::shared_ptr<ChromiumDownload> self = shared_from_this();
    // The first callback is the client's Continue; the second is its refusal, which cancels the
    // download on the UI thread, in Chromium too.
    PageEvents::OfferDownload(
        *m_browser, m_item,
        [self](const CefString& path, bool showDialog) { self->Continued(path, showDialog); },
        [self] { self->OnUi([](ChromiumDownload& d) { d.Cancel(true); }); });
}

void ChromiumDownload::OnUi(std::function<void(ChromiumDownload&)> work) {
    std::shared_ptr<ChromiumDownload> self = shared_from_this();
    // The task holds a shared_ptr rather than this, so the download outlives its owner until the
    // posted work has run.
    m_browser->PostTo(TID_UI, [self, work](BrowserHostImpl&) { work(*self); });
}

void ChromiumDownload::Continued(const CefString& path, bool showDialog) {
    const std::wstring proposed = path.ToWString();
    // Without the dialog, the client's path is taken as it is.
    if (!showDialog) {
        OnUi([proposed](ChromiumDownload& d) { d.Placed(proposed); });
        return;
    }
    // The phase changes only while it is still offered, so a cancel that has already run is not
    // undone; from asking on, a cancel is reported to the client.
    OnUi([](ChromiumDownload& d) {
        if (d.m_phase == kOffered) d.m_phase = kAsking;
    });
    std::shared_ptr<ChromiumDownload> self = shared_from_this();
    HWND window = m_browser->Window();
    // The dialog is owned by the top-level window around the browser's window, or by no window
    // when the browser has none.
    HWND owner = window ? GetAncestor(window, GA_ROOT) : nullptr;
    SaveAsDialog::Ask(owner, proposed, [self](const std::wstring& chosen) {
        self->OnUi([chosen](ChromiumDownload& d) { d.Placed(chosen); });
    });
}

void ChromiumDownload::Placed(const std::wstring& path) {
    REQUIRE_UI_THREAD();
    // An answer that comes after a completion or a cancel is ignored.
    if (m_phase == kOver) return;
    // An empty path from the dialog means the user cancelled; Chromium is told to cancel as well.
    if (path.empty()) {
        Cancel(true);
        return;
    }
    m_phase = kRunning;
    m_path = path;
    m_item->SetFullPath(CefString(path));
    // The browser may have finished or given up while the client was choosing, so its last state
    // is acted on at once.
    FollowBrowser();
}

void ChromiumDownload::Progress(const std::string& state, int64_t received, int64_t total) {
    REQUIRE_UI_THREAD();
    if (m_phase == kOver) return;
    const ULONGLONG now = GetTickCount64();
    // The speed is in bytes per second: 500000 more bytes in 250 ms gives 500000 * 1000 / 250 =
    // 2000000. It is left as it was when no time has passed or the count went back.
    if (now > m_lastTick && received >= m_progress.received) {
        m_progress.speed = (received - m_progress.received) * 1000 / (now - m_lastTick);
    }
    m_lastTick = now;
    m_progress.received = received;
    m_progress.total = total;
    // -1 means the size is unknown, which is when total is 0 or less; 300 of 1200 bytes gives 25.
    m_progress.percent = total > 0 ? static_cast<int>(received * 100 / total) : -1;
    m_browserState = state;
    // Before the place is chosen, progress is only kept; the client hears nothing yet.
    if (m_phase == kRunning) FollowBrowser();
}

void ChromiumDownload::BrowserEnded() {
    REQUIRE_UI_THREAD();
    if (m_phase == kOver) return;
    // With the browser gone there is nothing to cancel in it, so Cancel is called with false.
    m_browserState = "canceled";
    Cancel(false);
}

void ChromiumDownload::FollowBrowser() {
    if (m_browserState == "canceled") {
        Cancel(false);
    } else if (m_browserState == "completed") {
        Complete();
    } else {
        Report();
    }
}

void ChromiumDownload::Report() {
    m_item->Update(m_progress);
    // A false answer ends the download without another report. Chromium's side is cancelled and
    // the partial file is removed; the phase is set directly so the client is not told again.
    if (!PageEvents::ReportDownload(*m_browser, *m_item, *m_callback)) {
        m_phase = kOver;
        m_cancelInBrowser();
        DropStagedFile();
    }
}

void ChromiumDownload::Complete() {
    std::error_code failed;
    const std::filesystem::path target(m_path);
    // Missing folders are made. A failure here is not checked; it shows up as the move failing.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), failed);
    // Another volume than the cache folder's is fine: then it is copied.
    if (!MoveFileExW(m_stagedFile.c_str(), m_path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        // The Windows error number is recorded as text.
        const CefString error(std::to_wstring(GetLastError()));
        m_browser->Record("download-failed", {CefString(m_path).ToString16(), error.ToString16()});
        // Reported as cancelled: never as complete with no file there.
        Cancel(false);
        return;
    }
    m_phase = kOver;
    m_progress.inProgress = false;
    m_progress.complete = true;
    m_progress.speed = 0;
    // Both counts take the larger of the two, so a total that was unknown or smaller ends up
    // matching what arrived.
    m_progress.received = m_progress.total = std::max(m_progress.received, m_progress.total);
    m_progress.percent = 100;
    m_item->Update(m_progress);
    PageEvents::ReportDownload(*m_browser, *m_item, *m_callback);
}

void ChromiumDownload::Cancel(bool inBrowser) {
    REQUIRE_UI_THREAD();
    // Once the client continued, it hears how the download ended.
    const bool clientHears = m_phase == kRunning || m_phase == kAsking;
    // The phase is set first, so reports and answers that arrive during the steps below are
    // ignored.
    m_phase = kOver;
    // Chromium is asked to cancel only when the caller wants it and Chromium still has the
    // download in progress; one that has finished or been cancelled needs nothing.
    if (inBrowser && m_browserState == "inProgress") m_cancelInBrowser();
    DropStagedFile();
    m_item->Update(m_progress);
    m_item->MarkCanceled();
    // A download cancelled while still only offered was refused by the client itself, so nothing
    // is reported.
    if (clientHears) PageEvents::ReportDownload(*m_browser, *m_item, *m_callback);
}

// After a successful move, or when the file was never written, this delete finds no file; its
// result is ignored.
void ChromiumDownload::DropStagedFile() {
    // Chromium may still hold it; then Chromium's own cancel removes it.
    DeleteFileW(m_stagedFile.c_str());
}

}  // namespace cefimpl::chromium
