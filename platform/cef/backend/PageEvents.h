// What a page does, as the client hears it: the test backend's pages when
// the automation says so, the Chromium backend's when the real page acts.
// Each operation runs on the engine thread the real event arrives on (the
// UI thread, or the IO thread for popups and credentials) and reaches the
// client exactly as a page's event would.
#pragma once

#include "cef/backend/DownloadProgress.h"
#include "cef/backend/AuthCallbackImpl.h"
#include "cef/backend/BeforeDownloadCallbackImpl.h"
#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/WireWriter.h"

namespace cefimpl {

class CefDownloadItemImpl;
class CefDownloadItemCallbackImpl;

class PageEvents {
public:
    // ---- UI thread ----
    static void FinishLoad(BrowserHostImpl& browser, int frames, int httpStatus,
                           const CefString& mainUrl);
    static void ChangeTitle(BrowserHostImpl& browser, const CefString& title);
    static void ChangeAddress(BrowserHostImpl& browser, int frameIndex, const CefString& url);
    static void ReportLoadError(BrowserHostImpl& browser, int frameIndex, int errorCode,
                                const CefString& url);
    static void ConsoleMessage(BrowserHostImpl& browser, const CefString& text);
    // A message for the frame's document or script context in the render
    // process; `focus` also makes the frame the focused one.
    static void ToRenderFrame(BrowserHostImpl& browser, int frameIndex, const WireWriter& message,
                              bool focus);
    static void ToRender(BrowserHostImpl& browser, const WireWriter& message);
    static void StartDownload(BrowserHostImpl& browser, const CefString& url,
                              const CefString& suggestedName,
                              const std::vector<DownloadProgress>& progress);
    // Offers a download to the client: `start` runs once it continues (on
    // any thread, maybe much later), `refused` when it never will.
    static void OfferDownload(BrowserHostImpl& browser, CefRefPtr<CefDownloadItemImpl> item,
                              CefBeforeDownloadCallbackImpl::Start start,
                              CefBeforeDownloadCallbackImpl::Refused refused = {});
    // The item's present state for the client; false when the client
    // canceled the download there (its canceled state is reported too).
    static bool ReportDownload(BrowserHostImpl& browser, CefDownloadItemImpl& item,
                               CefDownloadItemCallbackImpl& callback);
    static void OpenContextMenu(BrowserHostImpl& browser, int typeFlags, int entries);
    // Asks the client about leaving the page (with the page's own text, if
    // any); true when the client suppressed the question.
    static bool BeforeUnload(BrowserHostImpl& browser, const CefString& message = CefString());

    // ---- IO thread ----
    // True when the client let the popup open; `existingPage`: see
    // BrowserHostImpl::ExistingPage.
    static bool RequestPopup(BrowserHostImpl& browser, int frameIndex, const CefString& url,
                             const CefString& frameName,
                             const std::string& existingPage = std::string());
    // `answer` hears the client's answer, whenever it comes; `frame`: the
    // frame whose request was challenged (null: the main frame).
    static void RequestCredentials(BrowserHostImpl& browser, bool isProxy, const CefString& host,
                                   int port, const CefString& realm, const CefString& scheme,
                                   CefAuthCallbackImpl::Answer answer = {},
                                   CefRefPtr<FrameImpl> frame = nullptr);

private:
    // The frame, or null with an "automation-error" record.
    static CefRefPtr<FrameImpl> Frame(BrowserHostImpl& browser, int frameIndex);
    static void RunDownload(CefRefPtr<BrowserHostImpl> browser, CefRefPtr<CefDownloadItemImpl> item,
                            const std::vector<DownloadProgress>& progress, const CefString& path);
    static CefRefPtr<CefDownloadHandler> DownloadHandler(BrowserHostImpl& browser);
};

}  // namespace cefimpl
