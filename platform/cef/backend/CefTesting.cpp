// The in-process automation of the test backend: each driving call hands
// the event to the engine thread that owns it and returns at once.
#include "cef/CefTesting.h"

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/Engine.h"
#include "cef/backend/EngineBackend.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/RenderProcessHost.h"
#include "cef/backend/TestBackend.h"
#include "cef/backend/PageEvents.h"
#include "cef/backend/WireValues.h"

using cefimpl::BrowserHostImpl;
using cefimpl::Engine;
using cefimpl::PageEvents;
using cefimpl::WireType;
using cefimpl::WireWriter;

namespace cef_testing {
namespace {

// Null unless the engine runs the test backend; only then is the id looked up. The page-driving
// helpers below depend on this.
CefRefPtr<BrowserHostImpl> TestBrowser(int browserId) {
    Engine& engine = Engine::Get();
    return engine.IsTestBackend() ? engine.FindBrowser(browserId) : nullptr;
}

bool On(CefThreadId thread, int browserId, std::function<void(BrowserHostImpl&)> work) {
    CefRefPtr<BrowserHostImpl> browser = TestBrowser(browserId);
    // False when no browser is found or the post fails. True only means queued: the event may
    // still find the browser closed when it runs.
    return browser && browser->PostTo(thread, std::move(work));
}

bool ToFrame(int browserId, int frameIndex, const WireWriter& message, bool focus = false) {
    // The message is built on the caller's thread and copied into the task. focus is passed
    // through to PageEvents, and only FocusElement sets it.
    return On(TID_UI, browserId, [frameIndex, message, focus](BrowserHostImpl& b) {
        PageEvents::ToRenderFrame(b, frameIndex, message, focus);
    });
}

}  // namespace

bool IsTestBackend() { return Engine::Get().IsTestBackend(); }

void KeepRecords() { cefimpl::RecordLog::Keep(); }

std::vector<int> BrowserIds() { return Engine::Get().BrowserIds(); }

bool FrameCounts(int browserId, uint64_t* decoded, uint64_t* painted) {
    Engine& engine = Engine::Get();
    CefRefPtr<BrowserHostImpl> browser =
        engine.IsRunning() ? engine.FindBrowser(browserId) : nullptr;
    cefimpl::EngineBackend* backend = engine.Backend();
    return browser && backend && backend->FrameCounts(*browser, *decoded, *painted);
}

bool SendToRender(int browserId, const std::u16string& name,
                  const std::vector<std::u16string>& args) {
    Engine& engine = Engine::Get();
    CefRefPtr<BrowserHostImpl> browser =
        engine.IsRunning() ? engine.FindBrowser(browserId) : nullptr;
    if (!browser) return false;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(CefString(name));
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    // Each argument becomes a string at the next list index, 0, 1, 2 and so on.
    for (size_t i = 0; i < args.size(); ++i) list->SetString(i, CefString(args[i]));
    // Goes through SendProcessMessage, so it gets the same checks and the same "to-render" record
    // as a client's message, and fails without a live render process.
    return browser->SendProcessMessage(PID_RENDERER, message);
}

std::vector<Record> RecordsSince(size_t from, size_t* next) {
    // RecordLog fills next; passing it back as from on the next call continues where this one
    // stopped.
    return cefimpl::RecordLog::Since(from, next);
}

// ---- The page ----------------------------------------------------------------------

bool FinishLoad(int browserId, int frames, int httpStatus, const std::u16string& mainUrl) {
    // [=] copies every argument into the task, since it runs later on the UI thread after the
    // caller's strings may be gone.
    return On(TID_UI, browserId,
              [=](BrowserHostImpl& b) { PageEvents::FinishLoad(b, frames, httpStatus, mainUrl); });
}

bool ChangeTitle(int browserId, const std::u16string& title) {
    return On(TID_UI, browserId, [=](BrowserHostImpl& b) { PageEvents::ChangeTitle(b, title); });
}

bool ChangeAddress(int browserId, int frameIndex, const std::u16string& url) {
    return On(TID_UI, browserId,
              [=](BrowserHostImpl& b) { PageEvents::ChangeAddress(b, frameIndex, url); });
}

bool ChangeLoadingState(int browserId, bool loading, bool canGoBack, bool canGoForward) {
    // Goes straight to the browser's notification rather than through PageEvents.
    return On(TID_UI, browserId,
              [=](BrowserHostImpl& b) { b.NotifyLoadingState(loading, canGoBack, canGoForward); });
}

bool ChangeStatus(int browserId, const std::u16string& text) {
    return On(TID_UI, browserId, [=](BrowserHostImpl& b) { b.NotifyStatus(text); });
}

bool ReportLoadError(int browserId, int frameIndex, int errorCode, const std::u16string& url) {
    return On(TID_UI, browserId, [=](BrowserHostImpl& b) {
        PageEvents::ReportLoadError(b, frameIndex, errorCode, url);
    });
}

bool ConsoleMessage(int browserId, const std::u16string& text) {
    return On(TID_UI, browserId, [=](BrowserHostImpl& b) { PageEvents::ConsoleMessage(b, text); });
}

bool CallFunction(int browserId, int frameIndex, const std::u16string& name,
                  const std::vector<ScriptArg>& args) {
    WireWriter message(WireType::kCallFunction);
    // The frame index is written into the message and also used to route it.
    message.I32(frameIndex).Str(name);
    cefimpl::WriteScriptArgs(message, args);
    return ToFrame(browserId, frameIndex, message);
}

bool FocusElement(int browserId, int frameIndex, bool element, bool hasTitle,
                  const std::u16string& title) {
    WireWriter message(WireType::kFocusElement);
    message.I32(frameIndex).Bool(element).Bool(hasTitle).Str(title);
    return ToFrame(browserId, frameIndex, message, true);
}

bool SetHasBody(int browserId, int frameIndex, bool hasBody) {
    WireWriter message(WireType::kSetHasBody);
    message.I32(frameIndex).Bool(hasBody);
    return ToFrame(browserId, frameIndex, message);
}

bool QueryBodyAttribute(int browserId, int frameIndex, const std::u16string& name) {
    WireWriter message(WireType::kQueryBody);
    message.I32(frameIndex).Str(name);
    return ToFrame(browserId, frameIndex, message);
}

bool RequestPopup(int browserId, int frameIndex, const std::u16string& url,
                  const std::u16string& frameName) {
    // Popups and credential requests are driven on the IO thread, unlike the UI-thread events
    // above.
    return On(TID_IO, browserId,
              [=](BrowserHostImpl& b) { PageEvents::RequestPopup(b, frameIndex, url, frameName); });
}

bool RequestCredentials(int browserId, bool isProxy, const std::u16string& host, int port,
                        const std::u16string& realm, const std::u16string& scheme) {
    return On(TID_IO, browserId, [=](BrowserHostImpl& b) {
        PageEvents::RequestCredentials(b, isProxy, host, port, realm, scheme);
    });
}

bool StartDownload(int browserId, const std::u16string& url, const std::u16string& suggestedName,
                   const std::vector<DownloadProgress>& progress) {
    return On(TID_UI, browserId, [=](BrowserHostImpl& b) {
        PageEvents::StartDownload(b, url, suggestedName, progress);
    });
}

bool OpenContextMenu(int browserId, int typeFlags, int entries) {
    return On(TID_UI, browserId,
              [=](BrowserHostImpl& b) { PageEvents::OpenContextMenu(b, typeFlags, entries); });
}

bool BeforeUnload(int browserId) {
    return On(TID_UI, browserId, [](BrowserHostImpl& b) { PageEvents::BeforeUnload(b); });
}

bool DelayBrowsers(int milliseconds) {
    Engine& engine = Engine::Get();
    // Accepts 0 to 10000 milliseconds; anything else returns false. The static_cast relies on
    // IsTestBackend meaning the backend is a TestBackend.
    if (!engine.IsTestBackend() || milliseconds < 0 || milliseconds > 10000) return false;
    static_cast<cefimpl::TestBackend*>(engine.Backend())->DelayBrowsers(milliseconds);
    return true;
}

// ---- The render process ----------------------------------------------------------------

bool KillRenderProcess(int browserId) {
    CefRefPtr<BrowserHostImpl> browser = TestBrowser(browserId);
    std::shared_ptr<cefimpl::RenderProcessHost> render = browser ? browser->Render() : nullptr;
    // False when there is no test browser, no render host, or Kill fails.
    return render && render->Kill();
}

uint32_t RenderProcessId(int browserId) {
    CefRefPtr<BrowserHostImpl> browser = TestBrowser(browserId);
    std::shared_ptr<cefimpl::RenderProcessHost> render = browser ? browser->Render() : nullptr;
    // 0 when there is no host or its process has ended.
    return render && render->IsAlive() ? render->Pid() : 0;
}

bool RenderSendsGarbage(int browserId, int kind) {
    // Kinds outside the kGarbageOversized to kGarbageBadPayload range are rejected before anything
    // is posted.
    if (kind < kGarbageOversized || kind > kGarbageBadPayload) return false;
    WireWriter message(WireType::kSendGarbage);
    message.I32(kind);
    // Sent to the render process as a whole through PageEvents::ToRender, not to a frame.
    return On(TID_UI, browserId,
              [message](BrowserHostImpl& b) { PageEvents::ToRender(b, message); });
}

}  // namespace cef_testing
