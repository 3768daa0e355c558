/*
 * Drives one browser page over a DevTools connection. It opens a target or attaches to one, queues
 * commands until its session is attached, and turns the session's events into the engine's frame,
 * load, dialog, popup, input and authentication notifications. Events arrive off the UI thread,
 * and most of them move to it through OnUi, which drops the work once the page is closed or
 * destroyed. m_lock guards what other threads touch: the target, the session, the closed and ready
 * flags, waiting commands, handler ids and the select list. Frames are kept as ids in m_frameIds,
 * with the main frame at index 0, and script contexts are mapped to those frames in
 * m_contextFrames.
 */
#include "cef/backend/chromium/ChromiumPage.h"

#include "cef/CefResource.h"
#include "cef/backend/EngineText.h"
#include "cef/backend/PageEvents.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/Utf8Codec.h"
#include "cef/backend/WireValues.h"
#include "cef/backend/WireWriter.h"
#include "cef/backend/chromium/AuthChallenge.h"
#include "cef/backend/chromium/Base64.h"
#include "cef/backend/chromium/BodyAttributeScript.h"
#include "cef/backend/chromium/JsDialogRequest.h"
#include "cef/backend/chromium/JsonField.h"
#include "cef/backend/chromium/ChromiumProcess.h"
#include "cef/backend/chromium/ClipboardText.h"
#include "cef/backend/chromium/DocumentAddress.h"
#include "cef/backend/chromium/NetError.h"
#include "cef/backend/chromium/OpenFileDialog.h"
#include "cef/backend/chromium/PageCursor.h"
#include "cef/backend/chromium/TargetSetUp.h"

#include <algorithm>

namespace cefimpl::chromium {
namespace {

// How long a page's first load waits for the client to name its functions.
constexpr long long kFunctionsWaitMs = 3000;

// Converts UTF-8 from the wire into the engine's string type.
CefString Text(const std::string& utf8) { return CefString(FromUtf8(utf8)); }

}  // namespace

// m_input reaches the page only through these callbacks: sending a command, reading the selected
// text, and getting the open select list.
ChromiumPage::ChromiumPage(DevToolsConnection& connection, CefRefPtr<BrowserHostImpl> browser,
                           std::shared_ptr<EnginePopup> popups,
                           std::shared_ptr<PanelWindows> windows)
    : m_connection(connection),
      m_browser(browser),
      m_popups(std::move(popups)),
      m_windows(std::move(windows)),
      m_input(PageInput::Page{
          [this](const std::string& method, const Json& params) { Send(method, params); },
          [this](std::function<void(const std::string&)> selected) {
              ReadSelection(std::move(selected));
          },
          [this] { return SelectList(); }}) {}

ChromiumPage::~ChromiumPage() = default;

// ---- Life ---------------------------------------------------------------------------

void ChromiumPage::Open(const std::string& existingTarget, const std::string& startTarget) {
    // With no window the rect stays zero, and Resize below then sends nothing.
    RECT client = {};
    HWND window = m_browser->Window();
    if (window) GetClientRect(window, &client);
    // Callbacks hold a weak pointer, so a page dropped in the meantime is not kept alive and its
    // callbacks do nothing.
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    // A page's own popup window is shown as pictures, as it would be headless.
    if (m_windows && existingTarget.empty()) {
        // The window set opens a window of the panel's size and calls back with its target id, or
        // with an empty id when it could not open one.
        const int key =
            m_windows->Open(client.right, client.bottom, [weak](const std::string& targetId) {
                auto self = weak.lock();
                if (!self) return;
                if (targetId.empty()) {
                    self->SetNotice(IDS_CEF_PAGE_NOT_OPENED, true);
                    return;
                }
                self->AttachTo(targetId);
            });
        m_panelWindow = std::make_shared<PanelWindowControl>(m_windows->Agent(), key, window);
    } else {
        // Otherwise pages come as screencast pictures painted into m_surface.
        m_screencast = std::make_shared<ScreencastControl>(m_connection, m_surface, window);
    }
    // Frames of other sites report as the page's own frames do.
    FrameAttachments::Hooks hooks;
    // Frames of other sites subscribe with pageTarget false, so they get neither screencast frames
    // nor crash events.
    hooks.attached = [weak](const std::string& sessionId) {
        if (auto self = weak.lock()) self->Subscribe(sessionId, false);
    };
    hooks.detached = [weak](const std::string& sessionId) {
        if (auto self = weak.lock())
            self->OnUi([sessionId](ChromiumPage& page) { page.ForgetContexts(sessionId); });
    };
    m_attachments = std::make_shared<FrameAttachments>(m_connection, std::move(hooks));
    // Sized anew, screencast included, though the window may have told its
    // size already.
    m_width = m_height = 0;
    // Because both sizes were zeroed, this sends the size even when it matches the one told
    // before, unless the rect is empty.
    Resize(client.right, client.bottom);
    if (!existingTarget.empty()) {
        // m_opened marks a window its opener holds; its first navigation goes through the page's
        // own script (see NavigateNow).
        m_opened = true;
        AttachTo(existingTarget);
        return;
    }
    // A panel that shows Chromium's own window has its page opened by the
    // window set, never the browser's start page.
    if (m_panelWindow) return;
    if (!startTarget.empty()) {
        AttachTo(startTarget);
        return;
    }
    // Otherwise a new target is made on about:blank. A failure is recorded, and a notice that
    // offers a retry is shown.
    m_connection.Command("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}}, {},
                         [weak](const CdpResponse& created) {
                             auto self = weak.lock();
                             if (!self) return;
                             if (!created.ok) {
                                 self->m_browser->Record("chromium-error",
                                                         {FromUtf8(created.errorMessage)});
                                 self->SetNotice(IDS_CEF_PAGE_NOT_OPENED, true);
                                 return;
                             }
                             self->AttachTo(StringField(created.result, "targetId"));
                         });
}

void ChromiumPage::AttachTo(const std::string& targetId) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The id is kept before the attach answers, so TargetId and frame 0 are known before the
        // session is.
        m_targetId = targetId;
    }
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    m_connection.Command("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, {},
                         [weak](const CdpResponse& attached) {
                             if (auto page = weak.lock()) {
                                 // A failed attach gives an empty session id, which Attached
                                 // ignores.
                                 page->Attached(StringField(attached.result, "sessionId"));
                             }
                         });
}

std::string ChromiumPage::TargetId() const {
    // Set on the reader thread when Chromium answers, read on any.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_targetId;
}

void ChromiumPage::Close() {
    std::vector<CdpSession::HandlerId> handlers;
    std::string targetId, sessionId;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Close runs once; later calls return here.
        if (m_closed) return;
        m_closed = true;
        // The handler ids are taken out under the lock and removed after it is released, so the
        // lock is not held while calling into the session.
        handlers.swap(m_handlers);
        targetId = m_targetId;
        sessionId = m_sessionId;
        // Queued commands are dropped, and Send does nothing from now on.
        m_waiting.clear();
    }
    if (m_screencast) m_screencast->Stop();
    if (m_panelWindow) m_panelWindow->Stop();
    if (m_attachments) m_attachments->Close();
    for (CdpSession::HandlerId id : handlers) m_connection.Session().Off(id);
    if (m_dialog) m_dialog->Dismiss();
    ReplaceSelectList(nullptr);
    if (!sessionId.empty()) m_connection.Session().ForgetSession(sessionId);
    // The target is closed last, after its handlers are off and its session is forgotten.
    if (!targetId.empty()) m_connection.Command("Target.closeTarget", {{"targetId", targetId}});
}

void ChromiumPage::BrowserLost(bool restarting, unsigned endedText) {
    // A restart shows its own notice without a retry; an ended browser shows the given text with a
    // retry.
    SetNotice(restarting ? IDS_CEF_BROWSER_RESTARTING : endedText, !restarting);
}

// ---- Session ------------------------------------------------------------------------

void ChromiumPage::Attached(const std::string& sessionId) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An attach that answers after Close, or that failed, is ignored.
        if (m_closed || sessionId.empty()) return;
        m_sessionId = sessionId;
    }
    // Handlers are registered before the set-up commands go out, so events those commands cause
    // find them.
    Subscribe(sessionId, true);
    // The page's own set-up goes first, before anything asked of it meanwhile.
    for (const TargetCommand& command : PageTargetSetUp())
        SendNow(sessionId, {command.method, command.params, {}});
    m_attachments->Watch(sessionId);
    // Other threads may queue commands while a batch is sent, so the loop drains the queue again.
    // m_ready is set only when the queue is found empty under the lock, so no command overtakes
    // one queued before it.
    for (;;) {
        std::vector<Pending> waiting;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_waiting.empty()) {
                m_ready = true;
                break;
            }
            waiting.swap(m_waiting);
        }
        for (Pending& command : waiting) SendNow(sessionId, std::move(command));
    }
    // Pictures once the page has its size.
    if (m_screencast) m_screencast->Start(sessionId);
}

void ChromiumPage::Send(const std::string& method, const Json& params,
                        CdpSession::ResponseHandler onResponse) {
    std::string sessionId;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_closed) return;
        // Until the session is attached, commands wait in order and go out in Attached.
        if (!m_ready) {
            m_waiting.push_back({method, params, std::move(onResponse)});
            return;
        }
        sessionId = m_sessionId;
    }
    SendNow(sessionId, {method, params, std::move(onResponse)});
}

void ChromiumPage::SendTo(const std::string& sessionId, const std::string& method,
                          const Json& params, CdpSession::ResponseHandler onResponse) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_closed) return;
    }
    // An empty, unknown or detached session falls back to the page's own session, queued if that
    // is not ready yet.
    if (sessionId.empty() || !m_attachments->Has(sessionId)) {
        Send(method, params, std::move(onResponse));
        return;
    }
    SendNow(sessionId, {method, params, std::move(onResponse)});
}

void ChromiumPage::SendNow(const std::string& sessionId, Pending command) {
    m_connection.Command(command.method, command.params, sessionId, std::move(command.onResponse));
}

void ChromiumPage::On(const std::string& sessionId, const std::string& method,
                      std::function<void(ChromiumPage&, const Json&)> handler) {
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    // The id is kept so Close can remove the handler.
    CdpSession::HandlerId id =
        m_connection.Session().On(method, sessionId, [weak, handler](const Json& params) {
            if (auto self = weak.lock()) handler(*self, params);
        });
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers.push_back(id);
}

void ChromiumPage::OnUi(std::function<void(ChromiumPage&)> work) {
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    // The closed check runs on the UI thread, so work posted before Close but run after it is
    // dropped.
    m_browser->PostTo(TID_UI, [weak, work](BrowserHostImpl&) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard<std::mutex> lock(self->m_lock);
            if (self->m_closed) return;
        }
        work(*self);
    });
}

void ChromiumPage::Subscribe(const std::string& sessionId, bool pageTarget) {
    // on holds sessionId by reference; it is used only while Subscribe runs.
    auto on = [this, &sessionId](const char* method,
                                 std::function<void(ChromiumPage&, const Json&)> handler) {
        On(sessionId, method, std::move(handler));
    };
    if (pageTarget) {
        // Screencast frames are handled on the thread they arrive on, not on the UI thread.
        on("Page.screencastFrame", [](ChromiumPage& p, const Json& e) { p.ScreencastFrame(e); });
        on("Inspector.targetCrashed", [](ChromiumPage& p, const Json&) {
            p.OnUi([](ChromiumPage& page) { page.Crashed(); });
        });
    }
    // Runs a member handler on the UI thread with a copy of the event.
    auto ui = [&on](const char* method, void (ChromiumPage::*handler)(const Json&)) {
        on(method, [handler](ChromiumPage& p, const Json& e) {
            p.OnUi([handler, e](ChromiumPage& page) { (page.*handler)(e); });
        });
    };
    // The same for handlers that answer on the session the event came on.
    auto answering = [&on, sessionId](const char* method, void (ChromiumPage::*handler)(
                                                              const std::string&, const Json&)) {
        on(method, [handler, sessionId](ChromiumPage& p, const Json& e) {
            p.OnUi([handler, sessionId, e](ChromiumPage& page) { (page.*handler)(sessionId, e); });
        });
    };
    // Each frame's destination is kept until its document commits; Commit takes its address from
    // it.
    on("Page.frameStartedNavigating", [](ChromiumPage& p, const Json& e) {
        std::string frameId = StringField(e, "frameId"), url = StringField(e, "url");
        p.OnUi([frameId, url](ChromiumPage& page) { page.m_navigating[frameId] = url; });
    });
    on("Runtime.executionContextCreated", [sessionId](ChromiumPage& p, const Json& e) {
        Json context = ObjectField(e, "context");
        p.OnUi(
            [sessionId, context](ChromiumPage& page) { page.ContextCreated(sessionId, context); });
    });
    ui("Network.requestWillBeSent", &ChromiumPage::DocumentRequest);
    ui("Network.responseReceived", &ChromiumPage::DocumentResponse);
    ui("Network.loadingFailed", &ChromiumPage::DocumentFailed);
    answering("Page.javascriptDialogOpening", &ChromiumPage::DialogOpening);
    answering("Page.fileChooserOpened", &ChromiumPage::FileChooserOpened);
    on("Page.javascriptDialogClosed", [](ChromiumPage& p, const Json&) {
        p.OnUi([](ChromiumPage& page) { page.DialogClosed(); });
    });
    on("Page.frameStartedLoading", [](ChromiumPage& p, const Json& e) {
        std::string frameId = StringField(e, "frameId");
        p.OnUi([frameId](ChromiumPage& page) { page.FrameStartedLoading(frameId); });
    });
    on("Page.frameStoppedLoading", [](ChromiumPage& p, const Json& e) {
        std::string frameId = StringField(e, "frameId");
        p.OnUi([frameId](ChromiumPage& page) { page.FrameStoppedLoading(frameId); });
    });
    on("Runtime.executionContextDestroyed", [sessionId](ChromiumPage& p, const Json& e) {
        ContextKey context{sessionId, IntField(e, "executionContextId")};
        p.OnUi([context](ChromiumPage& page) { page.ContextDestroyed(context); });
    });
    on("Runtime.executionContextsCleared", [sessionId](ChromiumPage& p, const Json&) {
        p.OnUi([sessionId](ChromiumPage& page) { page.ForgetContexts(sessionId); });
    });
    on("Runtime.bindingCalled", [sessionId](ChromiumPage& p, const Json& e) {
        // Calls of any binding but the page's own signal are ignored.
        if (StringField(e, "name") != kSignalBinding) return;
        ContextKey context{sessionId, IntField(e, "executionContextId")};
        std::string payload = StringField(e, "payload");
        p.OnUi([context, payload](ChromiumPage& page) { page.BindingCalled(context, payload); });
    });
    // Both Fetch events are answered off the UI thread (see RequestPaused).
    on("Fetch.requestPaused",
       [sessionId](ChromiumPage& p, const Json& e) { p.RequestPaused(sessionId, e); });
    on("Fetch.authRequired",
       [sessionId](ChromiumPage& p, const Json& e) { p.AuthRequired(sessionId, e); });
}

// ---- What the engine asks -------------------------------------------------------------

void ChromiumPage::Navigate(int frameIndex, const std::string& url) {
    REQUIRE_UI_THREAD();
    // Only the main frame's first navigation is held, and only while the client has named no
    // functions. A second call while held replaces the address; the timer is posted only for the
    // first, so within 3000 ms the latest address loads once.
    if (frameIndex == 0 && !m_navigated && m_functions.empty()) {
        // The page's first document must find the client's functions before
        // its own scripts run: its load waits until the client has named
        // them for the empty document the page starts on, or, for a client
        // that names none, a moment.
        const bool first = !m_parkedLoad;
        m_parkedLoad = url;
        if (first) {
            std::weak_ptr<ChromiumPage> weak = shared_from_this();
            m_browser->PostTo(
                TID_UI,
                [weak](BrowserHostImpl&) {
                    if (auto self = weak.lock()) self->ReleaseParkedLoad();
                },
                kFunctionsWaitMs);
        }
        return;
    }
    // Any other navigation drops a held one, so it never loads later.
    m_parkedLoad.reset();
    NavigateNow(frameIndex, url);
}

void ChromiumPage::ReleaseParkedLoad() {
    REQUIRE_UI_THREAD();
    // Both the timer and OfferFunctions call this; whichever comes second finds nothing held.
    if (!m_parkedLoad) return;
    const std::string url = *m_parkedLoad;
    m_parkedLoad.reset();
    NavigateNow(0, url);
}

void ChromiumPage::NavigateNow(int frameIndex, const std::string& url) {
    REQUIRE_UI_THREAD();
    // An index past the known frames gives an empty id, and the navigation is dropped.
    std::string frameId = frameIndex > 0 ? FrameIdAt(frameIndex) : std::string();
    if (frameIndex > 0 && frameId.empty()) return;
    ClearNotice();
    Json params = {{"url", url}};
    if (!frameId.empty()) params["frameId"] = frameId;
    if (!frameId.empty()) {
        // A frame's own navigation leaves m_mainLoadSent alone.
        Send("Page.navigate", params);
    } else if (m_opened && !m_navigated) {
        // A window its opener holds goes to its address as if the opener's
        // own script sent it: a navigation from outside the page would put
        // it into a browsing context group of its own on another site, and
        // its opener would be lost to it.
        m_mainLoadSent = true;
        // The address is written as a JSON string, so any quote or backslash in it stays inside
        // the script's literal.
        Send("Runtime.evaluate", {{"expression", "location.replace(" + Json(url).dump() + ")"}});
    } else {
        // m_mainLoadSent stays set until MainLoadOver, which runs when the main frame stops
        // loading or when the navigation loads nothing.
        m_mainLoadSent = true;
        std::weak_ptr<ChromiumPage> weak = shared_from_this();
        Send("Page.navigate", params, [weak](const CdpResponse& sent) {
            // A load refused at once, or one within the document (an anchor),
            // never stops loading: nothing is on its way any more.
            const bool loads = sent.ok && StringField(sent.result, "errorText").empty() &&
                               !StringField(sent.result, "loaderId").empty();
            if (auto self = weak.lock(); self && !loads)
                self->OnUi([](ChromiumPage& page) { page.MainLoadOver(); });
        });
    }
    if (!m_navigated) {
        m_navigated = true;
        // Focus emulation asked for before the first navigation is sent now (see EmulateFocus).
        if (m_focused) Send("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
    }
}

void ChromiumPage::MainLoadOver() {
    REQUIRE_UI_THREAD();
    m_mainLoadSent = false;
    // The cache is turned back on only if a reload turned it off for this load.
    if (m_cacheOffForLoad) Send("Network.setCacheDisabled", {{"cacheDisabled", false}});
    m_cacheOffForLoad = false;
}

bool ChromiumPage::ReloadIgnoringCache() {
    REQUIRE_UI_THREAD();
    // Before any navigation there is nothing to reload.
    if (!m_navigated) return false;
    ClearNotice();
    if (m_mainLoadSent) {
        // A reload asked for with a new address on its way (the game view
        // sent to about:blank or to the game again) would bring the old
        // document back: the one coming is loaded past the cache instead.
        if (!m_cacheOffForLoad) Send("Network.setCacheDisabled", {{"cacheDisabled", true}});
        // Repeated reloads during one load send the command only once.
        m_cacheOffForLoad = true;
        return true;
    }
    Send("Page.reload", {{"ignoreCache", true}});
    return true;
}

void ChromiumPage::EmulateFocus(bool focused) {
    REQUIRE_UI_THREAD();
    // An unchanged focus sends nothing.
    if (focused == m_focused) return;
    m_focused = focused;
    // Focus emulation on a target's first empty document, before it has
    // been sent anywhere, crashes Chromium's renderer now and then (a
    // null access seen with Chromium 156); from the first navigation on it
    // is safe, so until then the wish is only kept.
    if (m_navigated) Send("Emulation.setFocusEmulationEnabled", {{"enabled", focused}});
}

void ChromiumPage::Resize(int width, int height) {
    REQUIRE_UI_THREAD();
    // A size of zero or less, or the same size again, is ignored; a window with a 0x0 client area
    // keeps the page's last size.
    if (width <= 0 || height <= 0 || (width == m_width && height == m_height)) return;
    m_width = width;
    m_height = height;
    // A window of its own has the panel's size itself (the agent sizes it).
    if (m_panelWindow) return;
    if (m_screencast) m_screencast->Resize(width, height);
    // A scale of 1 makes one CSS pixel one window pixel, matching the pictures.
    Send("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

void ChromiumPage::Paint(HDC dc, const RECT& client) {
    REQUIRE_UI_THREAD();
    // The notice is painted over the page's picture.
    m_surface.Paint(dc, client);
    m_notice.Paint(dc, client);
}

void ChromiumPage::SetNotice(unsigned textId, bool retryable) {
    ShowNotice(EngineText(textId), retryable);
}

void ChromiumPage::ClearNotice() { ShowNotice(std::wstring(), false); }

void ChromiumPage::ShowNotice(const std::wstring& notice, bool retryable) {
    // Show returns false when nothing changed; then nothing is recorded or repainted.
    if (!m_notice.Show(notice, retryable)) return;
    // Only a notice being shown is recorded; clearing one is not.
    if (!notice.empty())
        m_browser->Record("chromium-notice", {std::u16string(notice.begin(), notice.end())});
    // The whole window is repainted without erasing.
    if (HWND window = m_browser->Window()) InvalidateRect(window, nullptr, FALSE);
}

bool ChromiumPage::RetryClicked(UINT message, LPARAM lParam) {
    REQUIRE_UI_THREAD();
    bool retry = false;
    // Takes tells whether the message was the notice's; retry tells whether its retry was hit.
    if (!m_notice.Takes(message, lParam, retry)) return false;
    // A reload of a page whose browser ended starts another.
    if (retry) {
        m_browser->Record("chromium-retry", {});
        m_browser->Reload();
    }
    return true;
}

void ChromiumPage::OfferFunctions(int frameIndex, const std::vector<std::u16string>& names) {
    // An empty list does nothing and leaves a held load to its timer.
    if (names.empty()) return;
    const std::string script = FunctionsScript(names);
    // The functions are defined at once in the frame's existing contexts.
    EvaluateInFrame(FrameIdAt(frameIndex), script);
    // The same names as before are already in the script for new documents.
    if (names == m_functions) return;
    m_attachments->SetFunctionsScript(script);
    // Later documents get them before their own scripts run.
    m_functions = names;
    if (!m_functionsScript.empty()) {
        // The old script is removed, so later documents do not get both sets.
        Send("Page.removeScriptToEvaluateOnNewDocument", {{"identifier", m_functionsScript}});
        m_functionsScript.clear();
    }
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    Send("Page.addScriptToEvaluateOnNewDocument", {{"source", script}},
         [weak](const CdpResponse& added) {
             std::string id = StringField(added.result, "identifier");
             if (auto self = weak.lock()) {
                 // The identifier is stored on the UI thread, where m_functionsScript is read.
                 self->OnUi([id](ChromiumPage& page) { page.m_functionsScript = id; });
             }
         });
    // Sent after the script, so the first document already has them.
    ReleaseParkedLoad();
}

void ChromiumPage::SetBodyAttribute(int frameIndex, const CefString& name, const CefString& value) {
    REQUIRE_UI_THREAD();
    EvaluateInFrame(FrameIdAt(frameIndex),
                    BodyAttributeScript(name.ToString16(), value.ToString16()));
}

void ChromiumPage::EvaluateInFrame(const std::string& frameId, const std::string& script) {
    // Each context of the frame, in whatever session, gets the script; a frame with no known
    // context gets none.
    for (const auto& [context, frame] : m_contextFrames) {
        if (frame != frameId) continue;
        SendTo(context.first, "Runtime.evaluate",
               {{"expression", script}, {"contextId", context.second}});
    }
}

void ChromiumPage::TargetInfoChanged(const std::string& title, const std::string& url) {
    (void)url;
    OnUi([title](ChromiumPage& page) {
        // An unchanged title is not reported again.
        if (title == page.m_title) return;
        page.m_title = title;
        PageEvents::ChangeTitle(*page.m_browser, Text(title));
    });
}

// ---- Frames ---------------------------------------------------------------------------

CefRefPtr<FrameImpl> ChromiumPage::FrameFor(const std::string& frameId, bool create) {
    REQUIRE_UI_THREAD();
    if (frameId.empty()) return nullptr;
    // The list starts with the target id as the main frame at index 0.
    if (m_frameIds.empty()) m_frameIds.push_back(TargetId());
    size_t index = 0;
    while (index < m_frameIds.size() && m_frameIds[index] != frameId) ++index;
    if (index == m_frameIds.size()) {
        if (!create) return nullptr;
        // With create, an unknown frame is appended and the frame count grows: a main frame and
        // two child frames use indices 0 to 2, and a third child gets 3, for a count of 4.
        m_frameIds.push_back(frameId);
        m_browser->SetFrameCount(static_cast<int>(m_frameIds.size()));
    }
    return m_browser->FrameAt(static_cast<int>(index));
}

int ChromiumPage::FrameIndexOf(const ContextKey& key) const {
    auto context = m_contextFrames.find(key);
    // -1 for an unknown context, or for a frame that is no longer listed.
    if (context == m_contextFrames.end()) return -1;
    for (size_t i = 0; i < m_frameIds.size(); ++i) {
        if (m_frameIds[i] == context->second) return static_cast<int>(i);
    }
    return -1;
}

bool ChromiumPage::HasFrame(const std::string& frameId) const {
    if (frameId.empty()) return false;
    // The target id counts as a frame even before the list has been started.
    if (frameId == TargetId()) return true;
    return std::find(m_frameIds.begin(), m_frameIds.end(), frameId) != m_frameIds.end();
}

std::string ChromiumPage::FrameIdAt(int index) const {
    // Before any frame is listed, index 0 is the target id; any other index gives an empty id.
    if (index == 0 && m_frameIds.empty()) return TargetId();
    return index >= 0 && index < static_cast<int>(m_frameIds.size()) ? m_frameIds[index]
                                                                     : std::string();
}

// ---- Events ---------------------------------------------------------------------------

// Chromium reports a new document by its script context; the address is
// the one its navigation went to, after redirects.
CefRefPtr<FrameImpl> ChromiumPage::Commit(const std::string& frameId, bool emptyDocument) {
    REQUIRE_UI_THREAD();
    auto navigating = m_navigating.find(frameId);
    std::optional<std::string> goingTo;
    // The destination comes from frameStartedNavigating or from the document response's final
    // address.
    if (navigating != m_navigating.end()) goingTo = navigating->second;
    CefRefPtr<FrameImpl> known = FrameFor(frameId, false);
    const DocumentAddress address = AddressOfNewDocument(
        emptyDocument, goingTo, known ? known->GetURL().ToString() : std::string(), !m_committed);
    // The entry is removed unless the address says the navigation continues.
    if (goingTo && !address.keepsNavigation) m_navigating.erase(navigating);
    m_committed = true;
    const std::string& url = address.url;
    if (frameId == FrameIdAt(0)) {
        // A new main document has none of the old one's frames.
        m_frameIds.assign(1, frameId);
        // Its own response came before it; the old frames' ones are stale.
        auto status = m_statuses.find(frameId);
        // 0 when no response was recorded, as for an empty document.
        int mainStatus = status == m_statuses.end() ? 0 : status->second;
        m_statuses.clear();
        if (mainStatus) m_statuses[frameId] = mainStatus;
        m_browser->SetFrameCount(1);
        // -1: no frame has the focus.
        m_browser->SetFocusedFrame(-1);
    }
    CefRefPtr<FrameImpl> frame = FrameFor(frameId, true);
    if (!frame) return nullptr;
    frame->SetUrl(Text(url));
    m_browser->NotifyAddressChange(frame, Text(url));
    m_browser->NotifyLoadStart(frame);
    return frame;
}

void ChromiumPage::FrameStartedLoading(const std::string& frameId) {
    REQUIRE_UI_THREAD();
    // The loading state follows the main frame only.
    if (frameId != FrameIdAt(0)) return;
    m_browser->NotifyLoadingState(true, m_browser->CanGoBack(), m_browser->CanGoForward());
}

void ChromiumPage::FrameStoppedLoading(const std::string& frameId) {
    REQUIRE_UI_THREAD();
    CefRefPtr<FrameImpl> frame = FrameFor(frameId, false);
    if (!frame) return;
    auto status = m_statuses.find(frameId);
    // The status is 0 when no document response was recorded for the frame.
    m_browser->NotifyLoadEnd(frame, status == m_statuses.end() ? 0 : status->second);
    if (frame->IsMain()) {
        // This also ends a reload past the cache, turning the cache back on.
        MainLoadOver();
        m_browser->NotifyLoadingState(false, m_browser->CanGoBack(), m_browser->CanGoForward());
        // A loaded document has the client's functions even when their
        // offer at its creation went astray (seen rarely on a first start);
        // defining them again changes nothing.
        if (!m_functions.empty()) EvaluateInFrame(frameId, FunctionsScript(m_functions));
    }
}

void ChromiumPage::ContextCreated(const std::string& sessionId, const Json& context) {
    REQUIRE_UI_THREAD();
    Json aux = ObjectField(context, "auxData");
    // Only a frame's default context stands for its document; other contexts are ignored.
    if (!BoolField(aux, "isDefault")) return;
    std::string frameId = StringField(aux, "frameId");
    // An empty document has no origin of its own to tell.
    const std::string origin = StringField(context, "origin");
    // An origin that is empty or only "://" counts as an empty document.
    CefRefPtr<FrameImpl> frame = Commit(frameId, origin.empty() || origin == "://");
    if (!frame) return;
    const int contextId = IntField(context, "id");
    // Context ids are given per session, so the key pairs each id with its session.
    m_contextFrames[{sessionId, contextId}] = frameId;
    // Neither the target-wide binding nor the new-document script always
    // reaches a document that moved to another render process (seen rarely:
    // a login page whose functions did nothing). Both are given to the
    // context itself; the script guards itself against running twice.
    SendTo(sessionId, "Runtime.addBinding",
           {{"name", std::string(kSignalBinding)}, {"executionContextId", contextId}});
    SendTo(sessionId, "Runtime.evaluate", {{"expression", PageScript()}, {"contextId", contextId}});
    // The client hears of the context after the binding and the script have been sent to it.
    m_browser->SendContextCreated(frame);
}

void ChromiumPage::ContextDestroyed(const ContextKey& context) {
    REQUIRE_UI_THREAD();
    m_contextFrames.erase(context);
}

void ChromiumPage::ForgetContexts(const std::string& sessionId) {
    REQUIRE_UI_THREAD();
    for (auto it = m_contextFrames.begin(); it != m_contextFrames.end();)
        it = it->first.first == sessionId ? m_contextFrames.erase(it) : std::next(it);
}

void ChromiumPage::BindingCalled(const ContextKey& context, const std::string& payload) {
    REQUIRE_UI_THREAD();
    const int frameIndex = FrameIndexOf(context);
    std::optional<PageSignal> signal = ParsePageSignal(payload);
    // Signals from unknown contexts, or payloads that do not parse, are dropped.
    if (frameIndex < 0 || !signal) return;
    switch (signal->kind) {
        case PageSignal::kPopup:
            RequestPopup(context, frameIndex, *signal);
            break;
        case PageSignal::kFocus: {
            WireWriter message(WireType::kFocusElement);
            // Written in this order: frame index, whether it is an element, whether it has a
            // title, and the title.
            message.I32(frameIndex).Bool(signal->element).Bool(signal->hasTitle).Str(signal->title);
            PageEvents::ToRenderFrame(*m_browser, frameIndex, message, true);
            break;
        }
        case PageSignal::kCall: {
            WireWriter message(WireType::kCallFunction);
            message.I32(frameIndex).Str(signal->function);
            WriteScriptArgs(message, signal->args);
            PageEvents::ToRenderFrame(*m_browser, frameIndex, message, false);
            break;
        }
        case PageSignal::kCursor:
            // The page's cursor name is mapped to a system cursor.
            m_input.CursorChanged(m_browser->Window(), PageCursor::SystemCursorFor(signal->cursor));
            break;
        case PageSignal::kSelect:
            OpenSelectList(FrameIdAt(frameIndex), *signal->select);
            break;
        case PageSignal::kPress:
            // A press in a page shown in its own window gives that window the keyboard.
            if (m_panelWindow) m_panelWindow->Focus();
            break;
    }
}

void ChromiumPage::RequestPopup(const ContextKey& context, int frameIndex,
                                const PageSignal& signal) {
    REQUIRE_UI_THREAD();
    auto frame = m_contextFrames.find(context);
    // A ticket is taken only for a window popup, with a popup set present and a known frame for
    // the context; otherwise it stays empty.
    const std::string ticket = signal.window && m_popups && frame != m_contextFrames.end()
                                   ? m_popups->Asked(frame->second)
                                   : std::string();
    std::shared_ptr<EnginePopup> popups = m_popups;
    CefString url(signal.url), name(signal.frameName);
    const bool posted =
        m_browser->PostTo(TID_IO, [frameIndex, url, name, ticket, popups](BrowserHostImpl& b) {
            const bool opened = PageEvents::RequestPopup(b, frameIndex, url, name, ticket);
            if (!ticket.empty()) popups->Answered(ticket, opened);
        });
    // When the task cannot be posted, the ticket is answered false so the popup set does not wait
    // for it.
    if (!posted && !ticket.empty()) popups->Answered(ticket, false);
}

void ChromiumPage::DocumentRequest(const Json& params) {
    REQUIRE_UI_THREAD();
    // Only document requests are kept, so a failed subresource never becomes a load error.
    if (StringField(params, "type") != "Document") return;
    m_requests[StringField(params, "requestId")] = StringField(params, "frameId");
    m_requestUrls[StringField(params, "requestId")] =
        StringField(ObjectField(params, "request"), "url");
}

void ChromiumPage::DocumentResponse(const Json& params) {
    REQUIRE_UI_THREAD();
    if (StringField(params, "type") != "Document") return;
    std::string frameId = StringField(params, "frameId");
    Json response = ObjectField(params, "response");
    m_statuses[frameId] = IntField(response, "status");
    // The response's address replaces the destination and keeps the previous one when the response
    // has none.
    m_navigating[frameId] = StringField(response, "url", m_navigating[frameId]);
}

void ChromiumPage::DocumentFailed(const Json& params) {
    REQUIRE_UI_THREAD();
    const std::string requestId = StringField(params, "requestId");
    auto request = m_requests.find(requestId);
    // Only failures of recorded document requests are reported.
    if (request == m_requests.end()) return;
    const std::string frameId = request->second;
    const std::string url = m_requestUrls[requestId];
    m_requests.erase(request);
    m_requestUrls.erase(requestId);
    // The code comes from the error text, with net::ERR_FAILED when there is none; a cancelled
    // request counts as net::ERR_ABORTED.
    int code = NetErrorCode(StringField(params, "errorText", "net::ERR_FAILED"));
    if (BoolField(params, "canceled")) code = NetErrorCode("net::ERR_ABORTED");
    // An unknown frame is added so the error has a frame to be reported on.
    if (CefRefPtr<FrameImpl> frame = FrameFor(frameId, true)) {
        m_browser->NotifyLoadError(frame, code, Text(url));
    }
}

void ChromiumPage::DialogOpening(const std::string& sessionId, const Json& params) {
    REQUIRE_UI_THREAD();
    std::optional<JsDialogRequest> request = ParseJsDialogRequest(params);
    // A dialog that does not parse, or a beforeunload, is accepted at once; a beforeunload's
    // message is passed to the client first.
    if (!request || request->kind == JsDialogRequest::kBeforeUnload) {
        if (request) PageEvents::BeforeUnload(*m_browser, Text(request->message));
        // Leaving a page is never held up by a question nobody sees.
        SendTo(sessionId, "Page.handleJavaScriptDialog", DialogAnswerParams(true, std::nullopt));
        return;
    }
    m_browser->Record("js-dialog", {FromUtf8(request->caption), FromUtf8(request->message)});
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    HWND window = m_browser->Window();
    // A new dialog replaces any earlier one; its answer goes back on the session the dialog came
    // from.
    m_dialog = std::make_unique<JsDialogWindow>(
        window ? GetAncestor(window, GA_ROOT) : nullptr, *request,
        [weak, sessionId](bool accept, const std::optional<std::string>& text) {
            if (auto self = weak.lock())
                self->SendTo(sessionId, "Page.handleJavaScriptDialog",
                             DialogAnswerParams(accept, text));
        });
}

void ChromiumPage::FileChooserOpened(const std::string& sessionId, const Json& params) {
    REQUIRE_UI_THREAD();
    const int node = IntField(params, "backendNodeId");
    // Without a node there is no input to fill.
    if (!node) return;
    HWND window = m_browser->Window();
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    OpenFileDialog::Ask(window ? GetAncestor(window, GA_ROOT) : nullptr,
                        StringField(params, "mode") == "selectMultiple",
                        [weak, sessionId, node](const std::vector<std::wstring>& chosen) {
                            auto self = weak.lock();
                            // No files chosen (a cancelled dialog) leaves the input as it was.
                            if (!self || chosen.empty()) return;
                            // The browser reads the files by its own names for them.
                            Json files = Json::array();
                            for (const std::wstring& path : chosen) {
                                const std::string name = ChromiumProcess::BrowserPathOf(path);
                                // A path the browser has no name for is left out.
                                if (!name.empty()) files.push_back(name);
                            }
                            self->SendTo(sessionId, "DOM.setFileInputFiles",
                                         {{"files", files}, {"backendNodeId", node}});
                        });
}

void ChromiumPage::OpenSelectList(const std::string& frameId, const SelectRequest& request) {
    REQUIRE_UI_THREAD();
    HWND window = m_browser->Window();
    if (!window) return;
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    auto list = std::make_shared<SelectPopup>(window, request, [weak, frameId, request](int index) {
        // The script is built where the list answers; it runs in the frame on the UI thread.
        const std::string script = request.ChooseScript(index);
        if (auto self = weak.lock())
            self->OnUi(
                [frameId, script](ChromiumPage& page) { page.EvaluateInFrame(frameId, script); });
    });
    // One list at a time, as in a browser: a new one replaces the old.
    ReplaceSelectList(std::move(list));
}

void ChromiumPage::ReplaceSelectList(std::shared_ptr<SelectPopup> list) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The swap is done under the lock, so SelectList on another thread sees the new list; the
        // old one is dismissed after the lock is released.
        m_selectList.swap(list);
    }
    if (list) list->Dismiss();
}

void ChromiumPage::DialogClosed() {
    REQUIRE_UI_THREAD();
    // Closed by the page's own going (a navigation, a crash): nobody waits.
    if (m_dialog) m_dialog->Dismiss();
}

void ChromiumPage::Crashed() {
    REQUIRE_UI_THREAD();
    m_browser->Record("chromium-crashed", {});
    // When m_recovery.Failed, given the current time, returns true, the page reloads itself with a
    // notice that offers no retry; otherwise the crash notice offers one.
    if (m_recovery.Failed(GetTickCount64())) {
        SetNotice(IDS_CEF_PAGE_RECOVERING, false);
        m_browser->Reload();
    } else {
        SetNotice(IDS_CEF_PAGE_CRASHED, true);
    }
}

void ChromiumPage::ScreencastFrame(const Json& params) {
    // Called on the thread the event arrives on, not on the UI thread.
    if (m_screencast) m_screencast->Frame(params);
}

// ---- Authentication -------------------------------------------------------------------

void ChromiumPage::RequestPaused(const std::string& sessionId, const Json& params) {
    // Straight on, never through the UI thread: every request of the page
    // passes here, and a busy UI thread must not hold up the page's loading.
    SendTo(sessionId, "Fetch.continueRequest", {{"requestId", StringField(params, "requestId")}});
}

void ChromiumPage::AuthRequired(const std::string& sessionId, const Json& params) {
    const std::string requestId = StringField(params, "requestId");
    const std::string frameId = StringField(params, "frameId");
    const AuthChallenge challenge = ParseAuthChallenge(ObjectField(params, "authChallenge"));
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    // The client may answer on any thread, at any later time. A frame's
    // document request is challenged on the session of the frame it is
    // made from (its own target comes only with the document).
    auto answer = [weak, sessionId, requestId](bool provide, const CefString& user,
                                               const CefString& password) {
        auto self = weak.lock();
        if (!self) return;
        // The client either provides credentials or cancels the challenge.
        self->SendTo(sessionId, "Fetch.continueWithAuth",
                     provide
                         ? ProvideCredentialsParams(requestId, user.ToString(), password.ToString())
                         : CancelAuthParams(requestId));
    };
    // The engine's frames are the UI thread's; the client is asked on the IO thread.
    OnUi([frameId, challenge, answer](ChromiumPage& page) {
        // An unknown frame is added so the client gets a frame for the challenge.
        CefRefPtr<FrameImpl> frame = page.FrameFor(frameId, true);
        const bool posted =
            page.m_browser->PostTo(TID_IO, [challenge, answer, frame](BrowserHostImpl& browser) {
                PageEvents::RequestCredentials(browser, challenge.isProxy, Text(challenge.host),
                                               challenge.port, Text(challenge.realm),
                                               Text(challenge.scheme), answer, frame);
            });
        // When the IO thread cannot be reached, the challenge is cancelled so the request does not
        // wait.
        if (!posted) answer(false, CefString(), CefString());
    });
}

// ---- Input ----------------------------------------------------------------------------

bool ChromiumPage::HandleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT& result) {
    REQUIRE_UI_THREAD();
    // The result is 0 unless a handler sets it.
    result = 0;
    // The notice's retry takes its clicks before the page does.
    if (RetryClicked(message, lParam)) return true;
    // Chromium's window gets the display's own input, but for the clicks
    // Wine takes while it confines the pointer: those reach the page as
    // pictures' clicks do, and its press gives it the keyboard.
    if (m_panelWindow) return m_input.HandleMouseOnly(window, message, wParam, lParam);
    const bool taken = m_input.Handle(window, message, wParam, lParam, result);
    // Focus messages turn focus emulation on and off after the input has been handled.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) EmulateFocus(message == WM_SETFOCUS);
    return taken;
}

void ChromiumPage::ReadSelection(std::function<void(const std::string& text)> selected) {
    std::weak_ptr<ChromiumPage> weak = shared_from_this();
    Send("Runtime.evaluate", {{"expression", SelectedTextScript()}, {"returnByValue", true}},
         [weak, selected](const CdpResponse& read) {
             // The text is empty when the evaluation fails or nothing is selected.
             const std::string text = StringField(ObjectField(read.result, "result"), "value");
             auto self = weak.lock();
             if (!self) return;
             // The caller's callback runs on the UI thread.
             self->OnUi([text, selected](ChromiumPage&) { selected(text); });
         });
}

std::shared_ptr<SelectPopup> ChromiumPage::SelectList() {
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy is returned under the lock, so the list stays alive for the caller even if it is
    // replaced meanwhile.
    return m_selectList;
}

}  // namespace cefimpl::chromium
