// The windows a page holds (window.open): Chromium's own targets, opened
// by the page's frame, shown in the popup browser the engine makes once the
// client's popup policy has let them open, closed when it has not. The
// opener relation is then Chromium's own: the page gets its window, the
// popup its opener, and window.close() from inside closes the popup's
// Windows window.
#pragma once

#include "cef/backend/chromium/PopupTargets.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class DevToolsConnection;

class EnginePopup {
public:
    // `show` hands a target to the browser made for it (any thread).
    using ShowTarget = std::function<void(int browserId, const std::string& targetId)>;
    EnginePopup(DevToolsConnection& connection, ShowTarget show);
    EnginePopup(const EnginePopup&) = delete;
    EnginePopup& operator=(const EnginePopup&) = delete;

    // Listens for the targets Chromium makes and ends, on the browser's
    // own session (which discovers targets).
    void Subscribe();
    // UI thread: a frame of a page opened a window it holds; the ticket
    // goes with the request to the client and to the browser made for it.
    std::string Asked(const std::string& openerFrameId);
    // IO thread: the client's answer.
    void Answered(const std::string& ticket, bool opened);
    // UI thread: the engine made the popup's browser.
    void Shown(const std::string& ticket, int browserId);
    // UI thread: the browser's window closed.
    void BrowserGone(int browserId);
    // The browser ended, and every target with it.
    void Clear();

private:
    void TargetCreated(const nlohmann::json& info);
    void Run(const PopupTargets::Actions& actions);

    DevToolsConnection& m_connection;
    const ShowTarget m_show;
    std::mutex m_lock;
    PopupTargets m_targets;
};

}  // namespace cefimpl::chromium
