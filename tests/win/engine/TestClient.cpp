/*
 * Each engine callback builds a ClientEvent holding the callback name plus its texts and numbers,
 * and Log stamps it with the calling thread and browser id. Log then appends it under a mutex,
 * since callbacks arrive on the UI and IO threads. After logging, each callback returns or applies
 * whatever the matching public answer field holds. Tests read copies of the list through Events
 * and EventsNamed. WaitFor polls those copies inside PumpUntil until a matching event shows up or
 * time runs out. Clear empties the list, so a later wait sees only later events.
 */
#include "TestClient.h"

#include "EngineTestSupport.h"

#include "cef/CefTask.h"

namespace {

// The UI thread is checked first, then IO. Any other thread is reported as "other".
std::string ThreadName() {
    if (CefCurrentlyOn(TID_UI)) return "UI";
    return CefCurrentlyOn(TID_IO) ? "IO" : "other";
}

// Bools and enums passed in numbers widen to long long. For example, OnLoadingStateChange(true,
// false, true) logs numbers {1, 0, 1}.
ClientEvent Event(const char* name, std::vector<std::u16string> texts = {},
                  std::vector<long long> numbers = {}) {
    ClientEvent event;
    event.name = name;
    event.texts = std::move(texts);
    event.numbers = std::move(numbers);
    return event;
}

// The item changes after the call; the test wants what the client saw.
class ItemSnapshot : public CefDownloadItem {
public:
    // Every getter is read once here, so later calls return the values the item had during the
    // callback.
    explicit ItemSnapshot(CefRefPtr<CefDownloadItem> item)
        : m_valid(item->IsValid()),
          m_inProgress(item->IsInProgress()),
          m_complete(item->IsComplete()),
          m_canceled(item->IsCanceled()),
          m_speed(item->GetCurrentSpeed()),
          m_percent(item->GetPercentComplete()),
          m_total(item->GetTotalBytes()),
          m_received(item->GetReceivedBytes()),
          m_url(item->GetURL()),
          m_name(item->GetSuggestedFileName()),
          m_path(item->GetFullPath()) {}
    bool IsValid() override { return m_valid; }
    bool IsInProgress() override { return m_inProgress; }
    bool IsComplete() override { return m_complete; }
    bool IsCanceled() override { return m_canceled; }
    int64_t GetCurrentSpeed() override { return m_speed; }
    int GetPercentComplete() override { return m_percent; }
    int64_t GetTotalBytes() override { return m_total; }
    int64_t GetReceivedBytes() override { return m_received; }
    CefString GetURL() override { return m_url; }
    CefString GetSuggestedFileName() override { return m_name; }
    CefString GetFullPath() override { return m_path; }

private:
    bool m_valid, m_inProgress, m_complete, m_canceled;
    int64_t m_speed;
    int m_percent;
    int64_t m_total, m_received;
    CefString m_url, m_name, m_path;

    // The reference counting lets the snapshot be held in ClientEvent::item through a CefRefPtr.
    IMPLEMENT_REFCOUNTING(ItemSnapshot);
};

}  // namespace

// The thread and browser id are stamped before the lock, because ThreadName must run on the
// calling thread. The lock guards only the vector push. A null browser gives browserId 0.
void TestClient::Log(ClientEvent event, CefRefPtr<CefBrowser> browser) {
    event.thread = ThreadName();
    event.browserId = browser ? browser->GetIdentifier() : 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(std::move(event));
}

// A copy is returned under the lock, so callers can iterate without holding the mutex while
// callbacks keep appending.
std::vector<ClientEvent> TestClient::Events() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// The filter works on a copy and keeps events in arrival order.
std::vector<ClientEvent> TestClient::EventsNamed(const std::string& name) {
    std::vector<ClientEvent> named;
    for (ClientEvent& event : Events()) {
        if (event.name == name) named.push_back(event);
    }
    return named;
}

// These are the same values as the header's initializers, and onLoadEnd is dropped. The strings
// and onLoadEnd are not atomic, so call this only while no callback can read them.
void TestClient::ResetAnswers() {
    cancelPopups = false;
    cancelNavigations = false;
    swallowConsole = true;
    suppressBeforeUnload = true;
    clearPageMenus = true;
    continueDownloads = true;
    cancelDownloadAtFirstUpdate = false;
    answerAuth = true;
    authUser = u"player";
    authPassword = u"pa\u00DFword";
    downloadFolder = u"C:\\downloads\\";
    onLoadEnd = nullptr;
}

void TestClient::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

// Each poll takes a fresh filtered copy and stops at the earliest matching event. A null match
// accepts any event of that name. found receives a copy of the matching event.
bool TestClient::WaitFor(const std::string& name, ClientEvent* found,
                         std::function<bool(const ClientEvent&)> match, unsigned timeoutMs) {
    return PumpUntil(
        [&] {
            for (const ClientEvent& event : EventsNamed(name)) {
                if (match && !match(event)) continue;
                if (found) *found = event;
                return true;
            }
            return false;
        },
        timeoutMs);
}

bool TestClient::WaitForContext(const std::u16string& frameName, unsigned timeoutMs) {
    return WaitFor(
        "OnProcessMessageReceived", nullptr,
        [&](const ClientEvent& e) {
            // The frame name is compared exactly, so u"" matches only a report whose first
            // argument is empty.
            return e.message->GetName() == CefString("ContextCreated") &&
                   e.message->GetArgumentList()->GetString(0).ToString16() == frameName;
        },
        timeoutMs);
}

// ---- Callbacks ----------------------------------------------------------------

bool TestClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                          CefRefPtr<CefProcessMessage> message) {
    // The source process id goes into numbers. The message itself is kept so tests can read its
    // arguments.
    ClientEvent event =
        Event("OnProcessMessageReceived", {message->GetName().ToString16()}, {source});
    event.message = message;
    Log(event, browser);
    // Returning true reports every message as handled.
    return true;
}

void TestClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefContextMenuParams> params,
                                     CefRefPtr<CefMenuModel> model) {
    // The logged count is the number of menu items before any clearing.
    Log(Event("OnBeforeContextMenu", {}, {params->GetTypeFlags(), model->GetCount()}), browser);
    // Only menus carrying the page or frame flag are emptied. Other menus stay as CEF built them.
    if (clearPageMenus && (params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME))) {
        model->Clear();
    }
}

void TestClient::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 const CefString& url) {
    Log(Event("OnAddressChange", {url.ToString16(), frame->GetName().ToString16()},
              {frame->IsMain()}),
        browser);
}

void TestClient::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
    Log(Event("OnTitleChange", {title.ToString16()}), browser);
}

void TestClient::OnStatusMessage(CefRefPtr<CefBrowser> browser, const CefString& text) {
    Log(Event("OnStatusMessage", {text.ToString16()}), browser);
}

bool TestClient::OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message,
                                  const CefString& source, int line) {
    Log(Event("OnConsoleMessage", {message.ToString16(), source.ToString16()}, {line}), browser);
    // In CEF, returning true suppresses the console output. The message is logged either way.
    return swallowConsole;
}

void TestClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                  const CefString& suggestedName,
                                  CefRefPtr<CefBeforeDownloadCallback> callback) {
    Log(Event("OnBeforeDownload", {suggestedName.ToString16(), item->GetURL().ToString16()}),
        browser);
    // Folder and name are joined as they stand, so the folder needs its trailing backslash.
    // "C:\downloads\" plus "a.zip" gives "C:\downloads\a.zip".
    if (continueDownloads) callback->Continue(downloadFolder + suggestedName.ToString16(), true);
}

void TestClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                   CefRefPtr<CefDownloadItemCallback> callback) {
    ClientEvent event = Event("OnDownloadUpdated");
    // The snapshot is taken before any Cancel below, so the log shows the state the update arrived
    // with.
    event.item = new ItemSnapshot(item);
    Log(event, browser);
    // The live item is checked, so an item that already reports canceled is not canceled again.
    // While the flag is set, every update of a not-yet-canceled item calls Cancel.
    if (cancelDownloadAtFirstUpdate && !item->IsCanceled()) callback->Cancel();
}

bool TestClient::OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString&, bool,
                                      CefRefPtr<CefJSDialogCallback>) {
    Log(Event("OnBeforeUnloadDialog"), browser);
    // In CEF, returning true tells the engine the client handles the dialog itself.
    return suppressBeforeUnload;
}

bool TestClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               const CefString& targetUrl, const CefString& targetFrameName,
                               const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                               CefBrowserSettings&, bool*) {
    Log(Event("OnBeforePopup", {targetUrl.ToString16(), targetFrameName.ToString16(),
                                frame->GetName().ToString16()}),
        browser);
    // In CEF, returning true cancels creation of the popup. It is logged either way.
    return cancelPopups;
}

void TestClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    ClientEvent event = Event("OnAfterCreated");
    // Keeping the browser lets tests reach popups they did not open themselves.
    event.browser = browser;
    event.isPopup = browser->IsPopup();
    HWND window = browser->GetHost()->GetWindowHandle();
    // A null window gives false, so parentless means a window exists and has no parent.
    event.parentless = window && !GetParent(window);
    Log(event, browser);
}

void TestClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    Log(Event("OnBeforeClose"), browser);
}

void TestClient::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                      bool canGoForward) {
    Log(Event("OnLoadingStateChange", {}, {isLoading, canGoBack, canGoForward}), browser);
}

void TestClient::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    Log(Event("OnLoadStart", {frame->GetURL().ToString16()}), browser);
}

void TestClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           int httpStatusCode) {
    Log(Event("OnLoadEnd", {frame->GetName().ToString16(), frame->GetURL().ToString16()},
              {httpStatusCode, frame->IsMain()}),
        browser);
    // The hook runs after logging, so a test blocked inside it can already find this OnLoadEnd in
    // the log.
    if (onLoadEnd) onLoadEnd();
}

void TestClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             ErrorCode errorCode, const CefString& errorText,
                             const CefString& failedUrl) {
    Log(Event("OnLoadError",
              {errorText.ToString16(), failedUrl.ToString16(), frame->GetName().ToString16()},
              {errorCode}),
        browser);
}

bool TestClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> request, bool isRedirect) {
    Log(Event("OnBeforeBrowse", {request->GetURL().ToString16(), request->GetMethod().ToString16()},
              {isRedirect, frame->IsMain()}),
        browser);
    // In CEF, returning true cancels the navigation. It is logged first, so canceled navigations
    // still appear.
    return cancelNavigations;
}

bool TestClient::GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    bool isProxy, const CefString& host, int port,
                                    const CefString& realm, const CefString& scheme,
                                    CefRefPtr<CefAuthCallback> callback) {
    // frame can be null here and is checked before IsMain. In that case the main-frame number is
    // 0.
    Log(Event("GetAuthCredentials", {host.ToString16(), realm.ToString16(), scheme.ToString16()},
              {isProxy, port, frame && frame->IsMain()}),
        browser);
    // Returning false leaves the challenge unanswered by the client. Otherwise the stored user and
    // password are passed on.
    if (!answerAuth) return false;
    callback->Continue(authUser, authPassword);
    return true;
}
