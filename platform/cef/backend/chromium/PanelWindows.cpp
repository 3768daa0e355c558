/*
 * Opens one Chromium popup window per panel through the application page and pairs each with the
 * target Chromium reports. Open queues a request under m_lock. Next sends the front request only
 * when none is out and the application page's session is known: it first tells the agent the
 * window's size with an expect command, then runs window.open in that session. TargetCreated or
 * Failed completes the front request and calls Next for the following one. Lost completes every
 * queued request with an empty target. Opened callbacks always run after the lock is released.
 */
#include "cef/backend/chromium/PanelWindows.h"

#include "cef/backend/chromium/JsonField.h"
#include "cef/backend/chromium/PanelAgentScript.h"

#include <windows.h>

#include <algorithm>

namespace cefimpl::chromium {
namespace {

// The application window's title: the agent knows it by that. One for
// each client, several of which may share a display.
std::string ApplicationTitle() { return "plover-panels-" + std::to_string(GetCurrentProcessId()); }

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

PanelWindows::PanelWindows(DevToolsConnection& connection, std::unique_ptr<PanelAgent> agent)
    : m_connection(connection), m_agent(std::move(agent)) {
    // Sent once, at construction, before any panel is expected, so the agent holds the application
    // window out of sight by its title.
    m_agent->Send(HideTitledCommand(ApplicationTitle()));
}

std::u16string PanelWindows::ApplicationPage() {
    // The data: URL is what Connected looks for among the targets to find this page.
    const std::string page = "data:text/html,<title>" + ApplicationTitle() + "</title>";
    return std::u16string(page.begin(), page.end());
}

void PanelWindows::Subscribe() {
    m_connection.Session().On("Target.targetCreated", {}, [this](const nlohmann::json& e) {
        TargetCreated(ObjectField(e, "targetInfo"));
    });
}

bool PanelWindows::Connected(std::string& error) {
    const CdpResponse targets = m_connection.Call("Target.getTargets");
    std::string root;
    const nlohmann::json infos = targets.result.value("targetInfos", nlohmann::json::array());
    for (const nlohmann::json& info : infos) {
        // If several page targets have data: URLs, the last one listed wins.
        if (StringField(info, "type") == "page" && StartsWith(StringField(info, "url"), "data:"))
            root = StringField(info, "targetId");
    }
    if (root.empty()) {
        error = "the browser shows no application window";
        return false;
    }
    const CdpResponse attached =
        m_connection.Call("Target.attachToTarget", {{"targetId", root}, {"flatten", true}});
    if (!attached.ok) {
        error = "the application window cannot be attached: " + attached.errorMessage;
        return false;
    }
    std::unique_lock<std::mutex> hold(m_lock);
    m_rootTarget = root;
    m_rootSession = StringField(attached.result, "sessionId");
    // Nothing is out on this new session yet; Next sends what Open queued before the connection.
    m_out = false;
    Next(hold);
    return true;
}

void PanelWindows::Lost() {
    std::deque<Request> requests;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Requests are taken out under the lock and answered outside it, so an Opened callback can
        // call Open again without deadlocking on the non-recursive mutex.
        requests.swap(m_requests);
        m_rootTarget.clear();
        m_rootSession.clear();
        m_out = false;
    }
    for (Request& request : requests) request.opened(std::string());
}

int PanelWindows::Open(int width, int height, Opened opened) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Keys start at 1 and only grow; the caller gets its key before any window exists.
    const int key = m_nextKey++;
    m_requests.push_back({key, width, height, std::move(opened)});
    Next(hold);
    return key;
}

bool PanelWindows::IsApplicationTarget(const std::string& targetId) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The empty check keeps an empty opener from matching while no application target is known.
    return !targetId.empty() && targetId == m_rootTarget;
}

void PanelWindows::Next(std::unique_lock<std::mutex>& hold) {
    // Before Connected or after Lost the session is empty, so requests wait in the queue.
    if (m_out || m_requests.empty() || m_rootSession.empty()) return;
    m_out = true;
    const Request& request = m_requests.front();
    const int key = request.key;
    // A window too small for Chromium is widened by it: the agent sizes it.
    const int width = std::max(request.width, 1), height = std::max(request.height, 1);
    const std::string session = m_rootSession;
    // The lock is dropped while the agent and the connection are called. m_out stays true
    // meanwhile, so no other request can go out.
    hold.unlock();
    // The expect goes before window.open, so the agent knows the size before the window is made.
    m_agent->Send(ExpectCommand(key, width, height));
    // noopener: the panel's page must not see the application page as its
    // opener; its target is then the next one Chromium makes.
    const std::string script =
        "window.open('about:blank', '_blank', 'popup,noopener,left=0,top=0,width=" +
        std::to_string(width) + ",height=" + std::to_string(height) + "')";
    m_connection.Command("Runtime.evaluate", {{"expression", script}, {"userGesture", true}},
                         session, [this, key](const CdpResponse& done) {
                             // Failed checks the key, because by then TargetCreated may already
                             // have completed this request.
                             if (!done.ok) Failed(key);
                         });
    // Relocked because the caller still owns `hold` and releases it itself.
    hold.lock();
}

void PanelWindows::Failed(int key) {
    Opened opened;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // A late failure for a request that is no longer at the front is ignored.
        if (m_requests.empty() || m_requests.front().key != key) return;
        opened = std::move(m_requests.front().opened);
        m_requests.pop_front();
        m_out = false;
        Next(hold);
    }
    opened(std::string());
}

void PanelWindows::TargetCreated(const nlohmann::json& info) {
    const std::string targetId = StringField(info, "targetId");
    const std::string opener = StringField(info, "openerId");
    Opened opened;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // Only while a window.open is out; any other target, the application page included, is not
        // a panel's window.
        if (!m_out || StringField(info, "type") != "page" || targetId == m_rootTarget) return;
        if (!opener.empty() && opener != m_rootTarget) return;  // a page's own popup
        // The front request is the one that is out, since only one goes out at a time.
        opened = std::move(m_requests.front().opened);
        m_requests.pop_front();
        m_out = false;
        Next(hold);
    }
    opened(targetId);
}

}  // namespace cefimpl::chromium
