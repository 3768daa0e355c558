/*
 * Implements a browser and its host as one ref-counted object. Its mutable state (window, frames,
 * title, history, loading flag, render process handle) sits behind m_mutex, so the getters work
 * from any thread. Navigation, the browser's life and every client notification run on the UI
 * thread, and calls from other threads reach it through PostTo. Create makes the window, starts a
 * render process, tells the backend and client, then navigates. Navigate asks the request handler,
 * updates history and hands the load to the backend. OnWindowDestroyed ends the browser once, then
 * asks the render process to quit.
 */
#include "cef/backend/BrowserHostImpl.h"

#include "cef/backend/BrowserWindow.h"
#include "cef/backend/Engine.h"
#include "cef/backend/EngineBackend.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/RenderProcessHost.h"
#include "cef/backend/RequestImpl.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/WireValues.h"

#include <algorithm>
#include <cstdio>

namespace cefimpl {
namespace {

// The digits and minus sign are ASCII, so widening each byte to char16_t is exact: -5 becomes
// u"-5".
std::u16string Decimal(long long value) {
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Only the four listed codes get names; any other code, say 12345, becomes "net::error 12345".
CefString ErrorText(int code) {
    switch (code) {
        case ERR_FAILED:
            return "net::ERR_FAILED";
        case ERR_ABORTED:
            return "net::ERR_ABORTED";
        case ERR_CONNECTION_REFUSED:
            return "net::ERR_CONNECTION_REFUSED";
        case ERR_NAME_NOT_RESOLVED:
            return "net::ERR_NAME_NOT_RESOLVED";
        default:
            return "net::error " + std::to_string(code);
    }
}

}  // namespace

BrowserHostImpl::BrowserHostImpl(int id, bool isPopup, const CefWindowInfo& windowInfo,
                                 CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
                                 std::string existingPage)
    : m_id(id),
      m_isPopup(isPopup),
      m_windowInfo(windowInfo),
      m_client(client),
      m_settings(settings),
      m_existingPage(std::move(existingPage)) {
    // Index 0 is the main frame from construction on, so FrameAt(0) and GetMainFrame work before
    // any load. SetFrameCount never goes below one frame, so it stays until ReleaseFrames empties
    // the list.
    m_frames.push_back(new FrameImpl(this, 0, Engine::Get().NextFrameId(), CefString()));
}

bool BrowserHostImpl::IsClosed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

// Null before AttachWindow and again once OnWindowDestroyed has run.
HWND BrowserHostImpl::Window() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

CefString BrowserHostImpl::Title() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_title;
}

// Empty once ReleaseFrames has emptied the frame list. FrameAt takes the lock itself, so GetURL
// runs without m_mutex held.
CefString BrowserHostImpl::MainUrl() {
    CefRefPtr<FrameImpl> main = FrameAt(0);
    return main ? main->GetURL() : CefString();
}

// -1 means no frame has focus and is reported as the main frame, so callers always get an index of
// at least 0.
int BrowserHostImpl::FocusedFrameIndex() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_focusedFrame >= 0 ? m_focusedFrame : 0;
}

void BrowserHostImpl::Record(const std::string& kind, std::vector<std::u16string> fields) {
    RecordLog::Add(m_id, kind, std::move(fields));
}

// The captured reference keeps the browser alive until the task runs, even if it is closed and
// dropped by the engine in the meantime. The result is whatever ThreadRegistry::Post reports.
bool BrowserHostImpl::PostTo(CefThreadId thread, std::function<void(BrowserHostImpl&)> work,
                             long long delayMs) {
    CefRefPtr<BrowserHostImpl> self(this);
    return ThreadRegistry::Post(
        thread, [self, work] { work(*self); }, delayMs);
}

// ---- Life ---------------------------------------------------------------------

void BrowserHostImpl::Create(const CefString& url) {
    REQUIRE_UI_THREAD();
    HWND window = BrowserWindow::Create(*this, m_windowInfo, m_isPopup);
    if (!window) {
        // Read before fprintf and the other calls below, which may overwrite the thread's last
        // error.
        DWORD error = GetLastError();
        fprintf(stderr, "engine: browser %d: its window could not be created (error %lu)\n", m_id,
                error);
        fflush(stderr);
        // It is marked closed so later Navigate and SendProcessMessage calls bail. No lifespan
        // callback fires on this path.
        Record("browser-failed", {Decimal(error)});
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        Engine::Get().OnBrowserClosed(m_id);
        return;
    }
    Record("browser-created",
           {Decimal(m_id), Decimal(reinterpret_cast<intptr_t>(m_windowInfo.parent_window)),
            url.ToString16()});
    // The result is ignored here: Navigate calls EnsureRenderProcess again before each load.
    EnsureRenderProcess();
    if (EngineBackend* backend = Engine::Get().Backend()) backend->BrowserCreated(*this);
    if (CefRefPtr<CefLifeSpanHandler> handler = LifeSpanHandler()) handler->OnAfterCreated(this);
    // The first load goes through Navigate, so OnBeforeBrowse is consulted as for any other load.
    // An empty URL leaves the browser blank.
    if (!url.empty()) Navigate(0, url, false);
}

void BrowserHostImpl::AttachWindow(HWND window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
}

void BrowserHostImpl::OnWindowDestroyed() {
    std::shared_ptr<RenderProcessHost> render;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = nullptr;
        // m_closed makes the rest run once. A later call, or one after Create failed, only clears
        // m_window.
        if (m_closed) return;
        m_closed = true;
        // The handle is copied under the lock so that RequestQuit runs without it.
        render = m_render;
    }
    // Leave the engine's list first, so whoever hears OnBeforeClose finds the
    // browser gone; the local reference keeps it alive through the callback.
    CefRefPtr<BrowserHostImpl> self(this);
    Engine::Get().OnBrowserClosed(m_id);
    if (EngineBackend* backend = Engine::Get().Backend()) backend->BrowserClosed(*this);
    if (CefRefPtr<CefLifeSpanHandler> handler = LifeSpanHandler()) handler->OnBeforeClose(this);
    Record("browser-closed", {});
    // The render process is asked to quit last, after the client has heard OnBeforeClose.
    if (render) render->RequestQuit();
}

void BrowserHostImpl::Close(bool force) {
    // force skips DoClose. A closed browser ignores further closes.
    if (IsClosed()) return;
    CefRefPtr<CefLifeSpanHandler> handler = LifeSpanHandler();
    // True from DoClose: the client closes the window itself.
    if (!force && handler && handler->DoClose(this)) return;
    if (HWND window = Window()) {
        DestroyWindow(window);
    } else {
        // With no window to destroy, the close is finished here directly.
        OnWindowDestroyed();
    }
}

void BrowserHostImpl::ReleaseFrames() {
    std::vector<CefRefPtr<FrameImpl>> frames;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Frames are detached after the lock is released, so Detach runs without m_mutex held.
        // Afterwards FrameAt and GetMainFrame return null and SetFrameCount does nothing.
        frames.swap(m_frames);
    }
    for (auto& frame : frames) frame->Detach();
}

// ---- Navigation -----------------------------------------------------------------

void BrowserHostImpl::RequestLoad(int frameIndex, const CefString& url) {
    // Recorded on the calling thread, so the log follows call order. If the post fails, the load
    // is dropped but stays recorded.
    Record("load-url", {url.ToString16()});
    PostTo(TID_UI, [frameIndex, url](BrowserHostImpl& b) { b.Navigate(frameIndex, url, false); });
}

void BrowserHostImpl::Navigate(int frameIndex, const CefString& url, bool isReload,
                               bool ignoreCache) {
    REQUIRE_UI_THREAD();
    CefRefPtr<FrameImpl> frame = FrameAt(frameIndex);
    EngineBackend* backend = Engine::Get().Backend();
    // Bails when the browser is closed, the index is out of range or there is no backend.
    if (IsClosed() || !frame || !backend) return;
    bool cancel = false;
    if (CefRefPtr<CefRequestHandler> handler = RequestHandler()) {
        // The handler gets a fresh GET request for the URL; returning true cancels the load.
        cancel = handler->OnBeforeBrowse(this, frame.get(), new CefRequestImpl(url, "GET"), false);
    }
    Record("navigation", {url.ToString16(), cancel ? u"canceled" : u"allowed"});
    if (cancel) return;
    // Only main-frame loads that are not reloads change history. Entries past the current one are
    // cut first: with [a,b,c] at index 1, loading d gives [a,b] then [a,b,d] at index 2. The empty
    // check matters: with no entries the index is 0, and resize(1) would add an empty URL.
    if (frameIndex == 0 && !isReload) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_history.empty()) m_history.resize(m_historyIndex + 1);
        m_history.push_back(url);
        m_historyIndex = m_history.size() - 1;
    }
    // Relaunches the render process if the last one ended, before the backend loads.
    EnsureRenderProcess();
    // A document reloaded by the browser keeps what loaded it (a form's
    // POST is sent again) and skips the cache for everything it loads.
    if (isReload && ignoreCache && frameIndex == 0 && backend->ReloadIgnoringCache(*this)) return;
    // Ordinary loads, and cache-skipping reloads the backend declines, go here.
    backend->Navigate(*this, frameIndex, url);
}

// ---- State ------------------------------------------------------------------------

CefRefPtr<FrameImpl> BrowserHostImpl::FrameAt(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null for an out-of-range index, including every index after ReleaseFrames.
    if (index < 0 || index >= static_cast<int>(m_frames.size())) return nullptr;
    return m_frames[index];
}

std::vector<CefRefPtr<FrameImpl>> BrowserHostImpl::SetFrameCount(int count) {
    std::vector<CefRefPtr<FrameImpl>> dropped;
    std::vector<CefRefPtr<FrameImpl>> frames;
    // MainUrl locks m_mutex itself, so it must run before the lock_guard below; std::mutex is not
    // recursive.
    CefString mainUrl = MainUrl();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_frames.empty()) return frames;  // released at shutdown
        // Zero or negative counts keep just the main frame. Frames are dropped from the back: with
        // 3 frames and count 1, frame 2 goes, then frame 1.
        size_t wanted = static_cast<size_t>(std::max(1, count));
        while (m_frames.size() > wanted) {
            dropped.push_back(m_frames.back());
            m_frames.pop_back();
        }
        while (m_frames.size() < wanted) {
            int index = static_cast<int>(m_frames.size());
            CefRefPtr<FrameImpl> frame = new FrameImpl(this, index, Engine::Get().NextFrameId(),
                                                       "frame" + std::to_string(index));
            // A new sub-frame starts at the main frame's address as it was before the lock was
            // taken.
            frame->SetUrl(mainUrl);
            m_frames.push_back(frame);
        }
        // Focus on a dropped frame resets to none; with focus at 2 and count 1, it becomes -1.
        if (m_focusedFrame >= static_cast<int>(wanted)) m_focusedFrame = -1;
        // The returned copy is a snapshot; the caller may use it without the lock.
        frames = m_frames;
    }
    for (auto& frame : dropped) frame->Detach();
    return frames;
}

void BrowserHostImpl::SetFocusedFrame(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored unchecked: GetFocusedFrame range-checks on read, and FocusedFrameIndex only maps -1
    // to 0.
    m_focusedFrame = index;
}

void BrowserHostImpl::SetTitle(const CefString& title) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_title = title;
}

void BrowserHostImpl::Repaint() {
    // Marks the whole client area for repaint with erase; nothing happens without a window.
    if (HWND window = Window()) InvalidateRect(window, nullptr, TRUE);
}

// ---- Events to the client -----------------------------------------------------------

CefRefPtr<CefLoadHandler> BrowserHostImpl::LoadHandler() {
    // Each getter returns null when there is no client or the client supplies no handler; every
    // caller checks for null.
    return m_client ? m_client->GetLoadHandler() : nullptr;
}
CefRefPtr<CefDisplayHandler> BrowserHostImpl::DisplayHandler() {
    return m_client ? m_client->GetDisplayHandler() : nullptr;
}
CefRefPtr<CefLifeSpanHandler> BrowserHostImpl::LifeSpanHandler() {
    return m_client ? m_client->GetLifeSpanHandler() : nullptr;
}
CefRefPtr<CefRequestHandler> BrowserHostImpl::RequestHandler() {
    return m_client ? m_client->GetRequestHandler() : nullptr;
}

void BrowserHostImpl::NotifyAddressChange(CefRefPtr<FrameImpl> frame, const CefString& url) {
    REQUIRE_UI_THREAD();
    if (CefRefPtr<CefDisplayHandler> handler = DisplayHandler()) {
        handler->OnAddressChange(this, frame.get(), url);
    }
    // frame must be non-null, since it is dereferenced here. Only a main-frame change repaints.
    if (frame->IsMain()) Repaint();
}

void BrowserHostImpl::NotifyTitleChange(const CefString& title) {
    REQUIRE_UI_THREAD();
    if (CefRefPtr<CefDisplayHandler> handler = DisplayHandler())
        handler->OnTitleChange(this, title);
    // Repaints whether or not a display handler exists. The title is not stored here; SetTitle
    // does that.
    Repaint();
}

void BrowserHostImpl::NotifyStatus(const CefString& text) {
    REQUIRE_UI_THREAD();
    if (CefRefPtr<CefDisplayHandler> handler = DisplayHandler()) {
        handler->OnStatusMessage(this, text);
    }
}

void BrowserHostImpl::NotifyLoadingState(bool loading, bool canGoBack, bool canGoForward) {
    REQUIRE_UI_THREAD();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Updated before the handler runs, so IsLoading called inside the callback already reports
        // the new state.
        m_loading = loading;
    }
    if (CefRefPtr<CefLoadHandler> handler = LoadHandler()) {
        handler->OnLoadingStateChange(this, loading, canGoBack, canGoForward);
    }
}

void BrowserHostImpl::NotifyLoadStart(CefRefPtr<FrameImpl> frame) {
    REQUIRE_UI_THREAD();
    if (CefRefPtr<CefLoadHandler> handler = LoadHandler()) handler->OnLoadStart(this, frame.get());
}

void BrowserHostImpl::NotifyLoadEnd(CefRefPtr<FrameImpl> frame, int httpStatus) {
    REQUIRE_UI_THREAD();
    // A null frame skips the record, but the handler is still called, with a null frame.
    if (frame) {
        const std::string index = std::to_string(frame->Index()),
                          status = std::to_string(httpStatus);
        Record("load-end",
               {std::u16string(index.begin(), index.end()), frame->GetURL().ToString16(),
                std::u16string(status.begin(), status.end())});
    }
    if (CefRefPtr<CefLoadHandler> handler = LoadHandler()) {
        handler->OnLoadEnd(this, frame.get(), httpStatus);
    }
}

void BrowserHostImpl::NotifyLoadError(CefRefPtr<FrameImpl> frame, int errorCode,
                                      const CefString& url) {
    REQUIRE_UI_THREAD();
    if (CefRefPtr<CefLoadHandler> handler = LoadHandler()) {
        // The raw code is cast to the ErrorCode enum and paired with its text from ErrorText.
        handler->OnLoadError(this, frame.get(), static_cast<ErrorCode>(errorCode),
                             ErrorText(errorCode), url);
    }
}

void BrowserHostImpl::OnGlobalFunctions(int frameIndex, std::vector<CefString> names) {
    // The backend is looked up when the task runs on the UI thread, not when it is posted.
    PostTo(TID_UI, [frameIndex, names](BrowserHostImpl& b) {
        if (EngineBackend* backend = Engine::Get().Backend()) {
            backend->GlobalFunctions(b, frameIndex, names);
        }
    });
}

void BrowserHostImpl::OnBodyChanged(int frameIndex, const CefString& name, const CefString& value) {
    PostTo(TID_UI, [frameIndex, name, value](BrowserHostImpl& b) {
        if (EngineBackend* backend = Engine::Get().Backend())
            backend->BodyChanged(b, frameIndex, name, value);
    });
}

void BrowserHostImpl::DeliverProcessMessage(CefRefPtr<CefProcessMessage> message) {
    // Recorded on the calling thread when the message arrives; the client gets it later on the UI
    // thread, with PID_RENDERER as the source.
    std::vector<std::u16string> fields{message->GetName().ToString16()};
    for (auto& field : ListAsFields(message->GetArgumentList())) fields.push_back(field);
    Record("to-browser", std::move(fields));
    PostTo(TID_UI, [message](BrowserHostImpl& b) {
        if (b.m_client) b.m_client->OnProcessMessageReceived(&b, PID_RENDERER, message);
    });
}

// ---- Render process -------------------------------------------------------------------

std::shared_ptr<RenderProcessHost> BrowserHostImpl::Render() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Hands out a shared_ptr copy, so the host stays alive after the lock is released.
    return m_render;
}

bool BrowserHostImpl::HasLiveRender() {
    std::shared_ptr<RenderProcessHost> render = Render();
    // A host may still be held after its process has ended; this reports false then.
    return render && render->IsAlive();
}

bool BrowserHostImpl::EnsureRenderProcess() {
    if (HasLiveRender()) return true;
    EngineBackend* backend = Engine::Get().Backend();
    if (!backend) return false;
    auto host = std::make_shared<RenderProcessHost>(this);
    // The new process is launched with the backend's name. On failure the host is reaped and
    // discarded, and m_render keeps the previous host, if any.
    if (!host->Launch(backend->Name())) {
        host->Reap(0);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_render = host;
    }
    // Only a host that launched is stored and handed to the engine to track.
    Engine::Get().TrackRenderHost(host);
    return true;
}

bool BrowserHostImpl::SendToRender(const std::string& frame) {
    std::shared_ptr<RenderProcessHost> render = Render();
    // Never launches a process: false when there is no host or Send fails.
    return render && render->Send(frame);
}

void BrowserHostImpl::SendContextCreated(CefRefPtr<FrameImpl> frame) {
    WireWriter writer(WireType::kContextCreated);
    // Writes the frame's identifier, index, name, whether it is the main frame, and URL. This
    // order is the message's layout, so changing it changes the wire format.
    writer.I64(frame->GetIdentifier())
        .I32(frame->Index())
        .Str(frame->GetName().ToString16())
        .Bool(frame->IsMain())
        .Str(frame->GetURL().ToString16());
    SendToRender(writer.Frame());
}

// ---- CefBrowser -------------------------------------------------------------------------

bool BrowserHostImpl::IsSame(CefRefPtr<CefBrowser> that) {
    // Compares identifiers only.
    return that && that->GetIdentifier() == m_id;
}

bool BrowserHostImpl::IsLoading() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loading;
}

bool BrowserHostImpl::CanGoBack() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With history [a,b] at index 1, back is true and forward is false, since 2 < 2 fails.
    return m_historyIndex > 0;
}

bool BrowserHostImpl::CanGoForward() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_historyIndex + 1 < m_history.size();
}

void BrowserHostImpl::Reload() { ReloadFrom("reload", false); }

void BrowserHostImpl::ReloadIgnoreCache() { ReloadFrom("reload-ignore-cache", true); }

void BrowserHostImpl::ReloadFrom(const char* kind, bool ignoreCache) {
    CefString url = MainUrl();
    Record(kind, {url.ToString16()});
    // Recorded even for a blank page, but nothing reloads without a URL. Navigate gets isReload,
    // so history is left alone.
    if (url.empty()) return;
    PostTo(TID_UI,
           [url, ignoreCache](BrowserHostImpl& b) { b.Navigate(0, url, true, ignoreCache); });
}

CefRefPtr<CefFrame> BrowserHostImpl::GetMainFrame() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.empty() ? nullptr : m_frames[0].get();
}

CefRefPtr<CefFrame> BrowserHostImpl::GetFocusedFrame() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) return nullptr;
    bool focused = m_focusedFrame >= 0 && m_focusedFrame < static_cast<int>(m_frames.size());
    // Falls back to the main frame when focus is -1 or past the current frame count.
    return m_frames[focused ? m_focusedFrame : 0].get();
}

size_t BrowserHostImpl::GetFrameCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

bool BrowserHostImpl::SendProcessMessage(CefProcessId targetProcess,
                                         CefRefPtr<CefProcessMessage> message) {
    // Rejects a target other than the renderer, a null message, a closed browser or a dead render
    // process; it never launches one.
    if (targetProcess != PID_RENDERER || !message || IsClosed() || !HasLiveRender()) return false;
    WireWriter writer(WireType::kToRender);
    writer.Str(message->GetName().ToString16());
    WriteList(writer, message->GetArgumentList());
    std::vector<std::u16string> fields{message->GetName().ToString16()};
    for (auto& field : ListAsFields(message->GetArgumentList())) fields.push_back(field);
    Record("to-render", std::move(fields));
    // Through the UI thread, so that it keeps its place among the page
    // events (a new document, a focus change) posted before it.
    std::string frame = writer.Frame();
    // True means the send was queued, not written: the write happens later on the UI thread and
    // its result is dropped.
    return PostTo(TID_UI, [frame](BrowserHostImpl& b) { b.SendToRender(frame); });
}

// ---- CefBrowserHost ----------------------------------------------------------------------

void BrowserHostImpl::SetFocus(bool focus) {
    Record("host-focus", {focus ? u"1" : u"0"});
    PostTo(TID_UI, [focus](BrowserHostImpl& b) {
        HWND window = b.Window();
        // Only focus=true acts; a request to lose focus is recorded but does nothing.
        if (focus && window) ::SetFocus(window);
    });
}

void BrowserHostImpl::CloseBrowser(bool forceClose) {
    // Always posted, so Close, and any DoClose and DestroyWindow calls in it, run on the UI
    // thread.
    PostTo(TID_UI, [forceClose](BrowserHostImpl& b) { b.Close(forceClose); });
}

}  // namespace cefimpl
