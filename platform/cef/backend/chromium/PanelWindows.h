// Panels that show their pages in Chromium's own windows. Chromium runs
// with a window on the display and an application window, whose page opens
// one chromeless popup window per panel (window.open with the popup
// feature: no tab strip, no toolbar); the X agent (PanelAgent) takes each
// such window into its panel. The application window itself is held out of
// sight by the agent.
//
// Windows are opened one at a time, so that the target Chromium reports
// next and the window the agent sees next are the same panel's.
#pragma once

#include "cef/backend/chromium/DevToolsConnection.h"
#include "cef/backend/chromium/PanelAgent.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class PanelWindows {
public:
    PanelWindows(DevToolsConnection& connection, std::unique_ptr<PanelAgent> agent);
    PanelWindows(const PanelWindows&) = delete;
    PanelWindows& operator=(const PanelWindows&) = delete;

    // The page Chromium starts with: the application window's.
    static std::u16string ApplicationPage();
    // Listens for the targets Chromium makes (before the connection opens).
    void Subscribe();
    // Not on the reader thread, once the browser answers: finds and
    // attaches the application window's page; false with `error`.
    bool Connected(std::string& error);
    // The browser has gone: what was being opened will not come.
    void Lost();

    // Any thread: a window of `width` x `height` for a panel; `opened`
    // gets its target (empty when none came), on the reader thread. The
    // panel's key for the agent's commands comes back at once.
    using Opened = std::function<void(const std::string& targetId)>;
    int Open(int width, int height, Opened opened);
    // Whether a target opener is the application window (no page's popup).
    bool IsApplicationTarget(const std::string& targetId);
    PanelAgent& Agent() { return *m_agent; }

private:
    struct Request {
        int key;
        int width, height;
        Opened opened;
    };
    void TargetCreated(const nlohmann::json& info);
    // With the lock held: the next request goes out if none is out.
    void Next(std::unique_lock<std::mutex>& hold);
    void Failed(int key);

    DevToolsConnection& m_connection;
    const std::unique_ptr<PanelAgent> m_agent;
    std::mutex m_lock;
    std::string m_rootTarget;
    std::string m_rootSession;
    std::deque<Request> m_requests;
    bool m_out = false;  // the front request's window.open has gone out
    int m_nextKey = 1;
};

}  // namespace cefimpl::chromium
