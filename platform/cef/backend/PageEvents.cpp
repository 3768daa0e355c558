/*
 * Turns page events into the client's handler calls on a BrowserHostImpl, each one made as the
 * real page event would make it. Every operation finds its handler through the browser's client or
 * the browser itself, calls it, and where the outcome matters records it through browser.Record
 * under a named kind. Frames are addressed by index, and an index with no frame is recorded as an
 * "automation-error" instead of reaching the client. A download is offered on the UI thread; once
 * the client continues, its progress steps are replayed there one by one.
 */
#include "cef/backend/PageEvents.h"

#include "cef/backend/AuthCallbackImpl.h"
#include "cef/backend/BeforeDownloadCallbackImpl.h"
#include "cef/backend/ContextMenuParamsImpl.h"
#include "cef/backend/DownloadItemCallbackImpl.h"
#include "cef/backend/DownloadItemImpl.h"
#include "cef/backend/Engine.h"
#include "cef/backend/JSDialogCallbackImpl.h"
#include "cef/backend/MenuModelImpl.h"
#include "cef/backend/ThreadRegistry.h"

namespace cefimpl {
namespace {

// Digits and the minus sign are ASCII, so widening each char gives the exact UTF-16 text.
std::u16string Decimal(long long value) {
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

CefRefPtr<FrameImpl> PageEvents::Frame(BrowserHostImpl& browser, int frameIndex) {
    CefRefPtr<FrameImpl> frame = browser.FrameAt(frameIndex);
    if (!frame) browser.Record("automation-error", {u"no frame " + Decimal(frameIndex)});
    return frame;
}

// ---- Loading and display ---------------------------------------------------------

void PageEvents::FinishLoad(BrowserHostImpl& browser, int frames, int httpStatus,
                            const CefString& mainUrl) {
    // Without a main frame nothing is reported. Otherwise the order is fixed: an address change,
    // then context creation for every frame, then load end for every frame, then the loading state
    // going false.
    CefRefPtr<FrameImpl> main = browser.FrameAt(0);
    if (!main) return;
    if (!mainUrl.empty() && mainUrl != main->GetURL()) {
        main->SetUrl(mainUrl);
        browser.NotifyAddressChange(main, mainUrl);
    }
    // SetFrameCount resizes the frame list to `frames` and returns the frames that now exist; each
    // of them is notified.
    std::vector<CefRefPtr<FrameImpl>> all = browser.SetFrameCount(frames);
    for (auto& frame : all) browser.SendContextCreated(frame);
    for (auto& frame : all) browser.NotifyLoadEnd(frame, httpStatus);
    browser.NotifyLoadingState(false, browser.CanGoBack(), browser.CanGoForward());
}

void PageEvents::ChangeTitle(BrowserHostImpl& browser, const CefString& title) {
    browser.SetTitle(title);
    browser.NotifyTitleChange(title);
}

void PageEvents::ChangeAddress(BrowserHostImpl& browser, int frameIndex, const CefString& url) {
    if (CefRefPtr<FrameImpl> frame = Frame(browser, frameIndex)) {
        frame->SetUrl(url);
        browser.NotifyAddressChange(frame, url);
    }
}

void PageEvents::ReportLoadError(BrowserHostImpl& browser, int frameIndex, int errorCode,
                                 const CefString& url) {
    if (CefRefPtr<FrameImpl> frame = Frame(browser, frameIndex)) {
        browser.NotifyLoadError(frame, errorCode, url);
    }
}

void PageEvents::ConsoleMessage(BrowserHostImpl& browser, const CefString& text) {
    CefRefPtr<CefDisplayHandler> handler = browser.DisplayHandler();
    // A handler that returns true counts as swallowed, and no handler counts as logged. The source
    // passed is the main URL, and the line is 1.
    bool swallowed = handler && handler->OnConsoleMessage(&browser, text, browser.MainUrl(), 1);
    browser.Record("console", {swallowed ? u"swallowed" : u"logged"});
}

// ---- The render side's page ----------------------------------------------------------

void PageEvents::ToRenderFrame(BrowserHostImpl& browser, int frameIndex, const WireWriter& message,
                               bool focus) {
    // Frame() has already recorded an unknown index, and nothing is sent for it.
    if (!Frame(browser, frameIndex)) return;
    if (focus) browser.SetFocusedFrame(frameIndex);
    ToRender(browser, message);
}

void PageEvents::ToRender(BrowserHostImpl& browser, const WireWriter& message) {
    // Sends message.Frame() to the render process and records a failed send.
    if (!browser.SendToRender(message.Frame())) {
        browser.Record("automation-error", {u"no render process"});
    }
}

// ---- Downloads, menus, dialogs -----------------------------------------------------------

CefRefPtr<CefDownloadHandler> PageEvents::DownloadHandler(BrowserHostImpl& browser) {
    CefRefPtr<CefClient> client = browser.Client();
    return client ? client->GetDownloadHandler() : nullptr;
}

// The callback is made even when there is no handler. With a handler, the handler receives it
// together with the item's suggested file name.
void PageEvents::OfferDownload(BrowserHostImpl& browser, CefRefPtr<CefDownloadItemImpl> item,
                               CefBeforeDownloadCallbackImpl::Start start,
                               CefBeforeDownloadCallbackImpl::Refused refused) {
    REQUIRE_UI_THREAD();
    CefRefPtr<CefDownloadHandler> handler = DownloadHandler(browser);
    CefRefPtr<CefBeforeDownloadCallbackImpl> callback =
        new CefBeforeDownloadCallbackImpl(browser.Id(), std::move(start), std::move(refused));
    if (handler) {
        handler->OnBeforeDownload(&browser, item.get(), item->GetSuggestedFileName(),
                                  callback.get());
    }
}

bool PageEvents::ReportDownload(BrowserHostImpl& browser, CefDownloadItemImpl& item,
                                CefDownloadItemCallbackImpl& callback) {
    REQUIRE_UI_THREAD();
    CefRefPtr<CefDownloadHandler> handler = DownloadHandler(browser);
    if (handler) handler->OnDownloadUpdated(&browser, &item, &callback);
    // Returns true unless the client canceled through the callback while the item was neither
    // canceled nor complete. In that case the item is marked canceled, the handler hears that
    // state once more, the cancellation is recorded, and false is returned.
    if (!callback.IsCanceled() || item.IsCanceled() || item.IsComplete()) return true;
    item.MarkCanceled();
    if (handler) handler->OnDownloadUpdated(&browser, &item, &callback);
    browser.Record("download-canceled", {item.GetURL().ToString16()});
    return false;
}

void PageEvents::StartDownload(BrowserHostImpl& browser, const CefString& url,
                               const CefString& suggestedName,
                               const std::vector<DownloadProgress>& progress) {
    CefRefPtr<CefDownloadItemImpl> item = new CefDownloadItemImpl(url, suggestedName);
    // This reference keeps the browser alive for as long as the client holds the start callback.
    CefRefPtr<BrowserHostImpl> self(&browser);
    // The client may continue later and from any thread; the download then
    // runs on the UI thread.
    OfferDownload(browser, item, [self, item, progress](const CefString& path, bool) {
        self->PostTo(TID_UI, [item, progress, path](BrowserHostImpl& b) {
            RunDownload(&b, item, progress, path);
        });
    });
}

// Applies the progress steps in order and reports each one. The first report that ends in a
// cancellation stops the replay, so later steps are never applied.
void PageEvents::RunDownload(CefRefPtr<BrowserHostImpl> browser,
                             CefRefPtr<CefDownloadItemImpl> item,
                             const std::vector<DownloadProgress>& progress, const CefString& path) {
    CefRefPtr<CefDownloadItemCallbackImpl> callback = new CefDownloadItemCallbackImpl();
    item->SetFullPath(path);
    for (const auto& step : progress) {
        item->Update(step);
        if (!ReportDownload(*browser, *item, *callback)) return;
    }
}

void PageEvents::OpenContextMenu(BrowserHostImpl& browser, int typeFlags, int entries) {
    CefRefPtr<CefClient> client = browser.Client();
    CefRefPtr<CefContextMenuHandler> handler = client ? client->GetContextMenuHandler() : nullptr;
    // The model starts with `entries` items. The record holds the count left after the handler,
    // which may have changed the model.
    CefRefPtr<CefMenuModelImpl> model = new CefMenuModelImpl(entries);
    if (handler) {
        handler->OnBeforeContextMenu(&browser, browser.GetMainFrame(),
                                     new CefContextMenuParamsImpl(typeFlags), model.get());
    }
    browser.Record("context-menu", {Decimal(typeFlags), Decimal(model->GetCount())});
}

bool PageEvents::BeforeUnload(BrowserHostImpl& browser, const CefString& message) {
    CefRefPtr<CefClient> client = browser.Client();
    CefRefPtr<CefJSDialogHandler> handler = client ? client->GetJSDialogHandler() : nullptr;
    // The handler is asked with is_reload false. A true answer means the handler suppressed the
    // dialog.
    bool suppressed = handler && handler->OnBeforeUnloadDialog(&browser, message, false,
                                                               new CefJSDialogCallbackImpl());
    // Not suppressed, the engine would show its own dialog; the test page
    // only says so.
    browser.Record("before-unload", {suppressed ? u"suppressed" : u"dialog"});
    return suppressed;
}

// ---- IO thread -------------------------------------------------------------------------------

bool PageEvents::RequestPopup(BrowserHostImpl& browser, int frameIndex, const CefString& url,
                              const CefString& frameName, const std::string& existingPage) {
    // The handler may change windowInfo, client and settings, and the new browser is created with
    // those changed values. A canceled popup or a failed creation returns false.
    CefRefPtr<FrameImpl> frame = Frame(browser, frameIndex);
    if (!frame) return false;
    CefRefPtr<CefLifeSpanHandler> handler = browser.LifeSpanHandler();
    CefPopupFeatures features;
    CefWindowInfo windowInfo;
    CefRefPtr<CefClient> client = browser.Client();
    CefBrowserSettings settings = browser.Settings();
    bool noJavascriptAccess = false;
    bool cancel =
        handler && handler->OnBeforePopup(&browser, frame.get(), url, frameName, features,
                                          windowInfo, client, settings, &noJavascriptAccess);
    browser.Record("popup",
                   {url.ToString16(), frameName.ToString16(), cancel ? u"canceled" : u"opened"});
    return !cancel &&
           Engine::Get().CreateBrowser(windowInfo, client, url, settings, true, existingPage);
}

void PageEvents::RequestCredentials(BrowserHostImpl& browser, bool isProxy, const CefString& host,
                                    int port, const CefString& realm, const CefString& scheme,
                                    CefAuthCallbackImpl::Answer answer,
                                    CefRefPtr<FrameImpl> frame) {
    REQUIRE_IO_THREAD();
    // A null frame falls back to the main frame. If that is missing too, the record shows index
    // -1.
    if (!frame) frame = browser.FrameAt(0);
    CefRefPtr<CefRequestHandler> handler = browser.RequestHandler();
    CefRefPtr<CefAuthCallbackImpl> callback =
        new CefAuthCallbackImpl(browser.Id(), std::move(answer));
    bool willAnswer = handler && handler->GetAuthCredentials(&browser, frame.get(), isProxy, host,
                                                             port, realm, scheme, callback.get());
    browser.Record("auth-challenge", {Decimal(frame ? frame->Index() : -1), host.ToString16(),
                                      realm.ToString16(), willAnswer ? u"asked" : u"canceled"});
    // When there is no handler, or the handler does not take the challenge, the callback is
    // canceled at once instead of being left open.
    if (!willAnswer) callback->Cancel();
}

}  // namespace cefimpl
