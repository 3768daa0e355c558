// One browser of the engine as a page of the Chromium it drives: a target
// attached in flat mode on the backend's connection. The page's events come
// on the connection's reader thread and are handed to the engine's UI
// thread, where they reach the client as load, address, title and
// script-context events; its pictures come as screencast frames painted
// into the browser's window, and the window's input goes back as input
// events.
//
// Until the target is attached, what the engine asks of the page waits in
// order and runs once the session exists.
#pragma once

#include "cef/CefResource.h"

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/chromium/FrameSurface.h"
#include "cef/backend/chromium/DevToolsConnection.h"
#include "cef/backend/chromium/EnginePopup.h"
#include "cef/backend/chromium/FrameAttachments.h"
#include "cef/backend/chromium/JsDialogWindow.h"
#include "cef/backend/chromium/NoticeBand.h"
#include "cef/backend/chromium/PageInput.h"
#include "cef/backend/chromium/PageSignal.h"
#include "cef/backend/chromium/PanelWindowControl.h"
#include "cef/backend/chromium/PanelWindows.h"
#include "cef/backend/chromium/RecoveryAllowance.h"
#include "cef/backend/chromium/SelectPopup.h"
#include "cef/backend/chromium/ScreencastControl.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class ChromiumPage : public std::enable_shared_from_this<ChromiumPage> {
public:
    // `popups`: where the windows the page opens with window.open go.
    // `windows`: the page is drawn into Chromium's own window inside the
    // panel rather than painted from screencast pictures.
    ChromiumPage(DevToolsConnection& connection, CefRefPtr<BrowserHostImpl> browser,
                 std::shared_ptr<EnginePopup> popups = nullptr,
                 std::shared_ptr<PanelWindows> windows = nullptr);
    ~ChromiumPage();

    // UI thread: makes the target, sized as the browser's window; or shows
    // `existingTarget`, a window another page opened; or takes `startTarget`,
    // the empty page the browser opened at its start, as if made for it.
    void Open(const std::string& existingTarget = std::string(),
              const std::string& startTarget = std::string());
    // UI thread: closes the target; nothing of the page reaches the
    // browser afterwards.
    void Close();
    // Any thread: the target, once Chromium has made it (empty before).
    std::string TargetId() const;
    CefRefPtr<BrowserHostImpl> Browser() const { return m_browser; }
    // Any thread: what the window shows, for its frame counts.
    const FrameSurface& Surface() const { return m_surface; }
    // UI thread: whether the frame is one of this page's.
    bool HasFrame(const std::string& frameId) const;

    // UI thread.
    void Navigate(int frameIndex, const std::string& url);
    void NavigateNow(int frameIndex, const std::string& url);
    void ReleaseParkedLoad();
    // The document again, as the browser's own reload does; false before
    // the page has been sent anywhere.
    bool ReloadIgnoringCache();
    // UI thread: the main frame's load has ended, or will never start.
    void MainLoadOver();
    void Resize(int width, int height);
    void Paint(HDC dc, const RECT& client);
    bool HandleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OfferFunctions(int frameIndex, const std::vector<std::u16string>& names);
    // UI thread: an attribute the client set on the frame's body.
    void SetBodyAttribute(int frameIndex, const CefString& name, const CefString& value);
    // Any thread: what the browser says of its target.
    void TargetInfoChanged(const std::string& title, const std::string& url);
    // Any thread: the browser is gone; the page says so until reloaded:
    // that it is being started again, or (`endedText`) that it has gone and
    // a click on the band retries.
    void BrowserLost(bool restarting, unsigned endedText = IDS_CEF_BROWSER_ENDED);

private:
    using Json = nlohmann::json;
    // A script context: the session it lives in (the page's, or a frame's
    // of another site) and its id there, which other sessions reuse.
    using ContextKey = std::pair<std::string, int>;

    // ---- Session (any thread) ----
    void AttachTo(const std::string& targetId);
    void Attached(const std::string& sessionId);
    // Commands for the page wait, in order, until it is attached and set up.
    struct Pending {
        std::string method;
        Json params;
        CdpSession::ResponseHandler onResponse;
    };
    void SendNow(const std::string& sessionId, Pending command);
    void Send(const std::string& method, const Json& params = Json::object(),
              CdpSession::ResponseHandler onResponse = {});
    // To the page's own session, or to a frame's.
    void SendTo(const std::string& sessionId, const std::string& method,
                const Json& params = Json::object(), CdpSession::ResponseHandler onResponse = {});
    // The page's events of one session: the page's own, or an attached
    // frame's (which has no pictures of its own).
    void Subscribe(const std::string& sessionId, bool pageTarget);
    void On(const std::string& sessionId, const std::string& method,
            std::function<void(ChromiumPage&, const Json&)> handler);
    // Runs `work` on the UI thread while the page is open.
    void OnUi(std::function<void(ChromiumPage&)> work);

    // ---- Events (UI thread) ----
    void FrameStartedLoading(const std::string& frameId);
    void FrameStoppedLoading(const std::string& frameId);
    void ContextCreated(const std::string& sessionId, const Json& context);
    void ContextDestroyed(const ContextKey& context);
    // A frame's session ended, or all its contexts did.
    void ForgetContexts(const std::string& sessionId);
    void BindingCalled(const ContextKey& context, const std::string& payload);
    // The client's popup policy decides; a window the page holds waits for
    // its answer in Chromium.
    void RequestPopup(const ContextKey& context, int frameIndex, const PageSignal& signal);
    void DocumentRequest(const Json& params);
    void DocumentResponse(const Json& params);
    void DocumentFailed(const Json& params);
    void DialogOpening(const std::string& sessionId, const Json& params);
    void DialogClosed();
    void FileChooserOpened(const std::string& sessionId, const Json& params);
    // A drop-down list of the frame's document, shown for the player.
    void OpenSelectList(const std::string& frameId, const SelectRequest& request);
    // Any thread: `list` becomes the page's open list; the one before goes.
    void ReplaceSelectList(std::shared_ptr<SelectPopup> list);
    void Crashed();
    void ScreencastFrame(const Json& params);  // reader thread

    // ---- Authentication (reader thread) ----
    // Every request is paused so that its challenge, if one comes, reaches
    // the client; one that is not challenged goes on at once from here.
    void RequestPaused(const std::string& sessionId, const Json& params);
    // The client is asked for the frame whose request was challenged (found
    // on the UI thread); its answer goes back on `sessionId`.
    void AuthRequired(const std::string& sessionId, const Json& params);

    // ---- Frames (UI thread) ----
    // A frame's new document: its address, and the frames it drops.
    CefRefPtr<FrameImpl> Commit(const std::string& frameId, bool emptyDocument);
    // The engine's frame for a Chromium frame id, made when new.
    CefRefPtr<FrameImpl> FrameFor(const std::string& frameId, bool create);
    int FrameIndexOf(const ContextKey& context) const;
    // Runs `script` in the frame's documents.
    void EvaluateInFrame(const std::string& frameId, const std::string& script);
    std::string FrameIdAt(int index) const;
    // Any thread: the band across the top of the panel; a retryable one
    // reloads the page when clicked.
    void SetNotice(unsigned textId, bool retryable);
    void ClearNotice();
    void ShowNotice(const std::wstring& notice, bool retryable);
    // UI thread: a click on a retryable band, taken from the page.
    bool RetryClicked(UINT message, LPARAM lParam);

    // ---- Input (UI thread) ----
    // Hands the page's selected text over on the UI thread while the page lives.
    void ReadSelection(std::function<void(const std::string& text)> selected);
    // Any thread: the page's open drop-down list, if any.
    std::shared_ptr<SelectPopup> SelectList();
    void EmulateFocus(bool focused);

    DevToolsConnection& m_connection;
    CefRefPtr<BrowserHostImpl> m_browser;
    const std::shared_ptr<EnginePopup> m_popups;
    FrameSurface m_surface;
    const std::shared_ptr<PanelWindows> m_windows;
    // Set by Open, one of the two; stopped by Close.
    std::shared_ptr<ScreencastControl> m_screencast;
    std::shared_ptr<PanelWindowControl> m_panelWindow;
    // Set by Open; closed by Close.
    std::shared_ptr<FrameAttachments> m_attachments;

    // Touched by the reader thread and the UI thread.
    mutable std::mutex m_lock;
    std::string m_targetId;
    std::string m_sessionId;
    bool m_closed = false;
    bool m_ready = false;
    std::vector<Pending> m_waiting;
    std::vector<CdpSession::HandlerId> m_handlers;
    std::shared_ptr<SelectPopup> m_selectList;  // the page's open drop-down list, if any

    // UI thread only.
    std::string m_mainFrameId;
    std::vector<std::string> m_frameIds;                // by the engine's frame index
    std::map<ContextKey, std::string> m_contextFrames;  // default context -> frame id
    std::map<std::string, std::string> m_requests;      // document request id -> frame id
    std::map<std::string, std::string> m_requestUrls;   // document request id -> address
    std::map<std::string, std::string> m_navigating;    // frame id -> where it goes
    std::map<std::string, int> m_statuses;              // frame id -> its document's status
    std::vector<std::u16string> m_functions;            // what every new document gets
    std::string m_functionsScript;                      // its new-document script id
    std::string m_title;
    int m_width = 0;
    int m_height = 0;
    bool m_navigated = false;                 // a navigation has been sent
    bool m_opened = false;                    // a window another page opened and holds
    bool m_committed = false;                 // a document has been reported
    std::optional<std::string> m_parkedLoad;  // the first load, until the functions are known
    bool m_mainLoadSent = false;              // the main frame's, until it stops loading
    bool m_cacheOffForLoad = false;           // the cache is off until that load ends
    bool m_focused = false;                   // the window has the keyboard focus
    RecoveryAllowance m_recovery;             // of crashes of this page's renderer
    PageInput m_input;
    NoticeBand m_notice;
    std::unique_ptr<JsDialogWindow> m_dialog;  // the page's question being asked, if any
};

}  // namespace cefimpl::chromium
