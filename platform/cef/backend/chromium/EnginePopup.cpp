/*
 * Routes the windows a page opens through PopupTargets. Chromium's target events and the UI and IO
 * thread calls all update it under m_lock, and each returns a list of actions. Run carries those
 * actions out only after the lock is released: showing a target in its browser, closing a target,
 * or closing a browser. Asked only hands out a ticket, and Clear only drops state. Subscribe must
 * run before any target event can reach TargetCreated.
 */
#include "cef/backend/chromium/EnginePopup.h"

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/Engine.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/chromium/DevToolsConnection.h"
#include "cef/backend/chromium/JsonField.h"

namespace cefimpl::chromium {

EnginePopup::EnginePopup(DevToolsConnection& connection, ShowTarget show)
    : m_connection(connection), m_show(std::move(show)) {}

void EnginePopup::Subscribe() {
    // The empty session id listens on the browser's own session, where targets are discovered.
    m_connection.Session().On("Target.targetCreated", {}, [this](const nlohmann::json& e) {
        TargetCreated(ObjectField(e, "targetInfo"));
    });
    m_connection.Session().On("Target.targetDestroyed", {}, [this](const nlohmann::json& e) {
        const std::string targetId = StringField(e, "targetId");
        // An event without a target id has nothing to match, so it is ignored.
        if (targetId.empty()) return;
        PopupTargets::Actions actions;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            actions = m_targets.Destroyed(targetId);
        }
        Run(actions);
    });
}

void EnginePopup::TargetCreated(const nlohmann::json& info) {
    // Only a window a page opened has an opener; the panels' own pages,
    // made by the client, have none.
    const std::string opener = StringField(info, "openerFrameId", StringField(info, "openerId"));
    const std::string targetId = StringField(info, "targetId");
    // Only a page target that has both an opener and an id is handed to PopupTargets.
    if (StringField(info, "type") != "page" || opener.empty() || targetId.empty()) return;
    PopupTargets::Actions actions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        actions = m_targets.Created(opener, targetId);
    }
    Run(actions);
}

std::string EnginePopup::Asked(const std::string& openerFrameId) {
    REQUIRE_UI_THREAD();
    std::lock_guard<std::mutex> lock(m_lock);
    return m_targets.Asked(openerFrameId);
}

void EnginePopup::Answered(const std::string& ticket, bool opened) {
    // Let open, the browser made for it says so itself (Shown).
    if (opened) return;
    PopupTargets::Actions actions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        actions = m_targets.Refused(ticket);
    }
    Run(actions);
}

void EnginePopup::Shown(const std::string& ticket, int browserId) {
    REQUIRE_UI_THREAD();
    PopupTargets::Actions actions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        actions = m_targets.Shown(ticket, browserId);
    }
    Run(actions);
}

void EnginePopup::BrowserGone(int browserId) {
    REQUIRE_UI_THREAD();
    PopupTargets::Actions actions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        actions = m_targets.BrowserGone(browserId);
    }
    Run(actions);
}

void EnginePopup::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_targets.Clear();
}

void EnginePopup::Run(const PopupTargets::Actions& actions) {
    // Actions run in the order PopupTargets gave them, with no lock held, so m_show and the
    // commands may take their time.
    for (const PopupTargets::Action& action : actions) {
        switch (action.kind) {
            case PopupTargets::Action::kShow:
                m_show(action.browserId, action.targetId);
                break;
            case PopupTargets::Action::kCloseTarget:
                m_connection.Command("Target.closeTarget", {{"targetId", action.targetId}});
                break;
            case PopupTargets::Action::kCloseBrowser:
                // The browser may already be gone by now; a null lookup is skipped, and a found
                // one is closed with force.
                if (CefRefPtr<BrowserHostImpl> browser =
                        Engine::Get().FindBrowser(action.browserId))
                    browser->CloseBrowser(true);
                break;
        }
    }
}

}  // namespace cefimpl::chromium
