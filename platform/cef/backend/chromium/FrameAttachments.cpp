/*
 * Attaches the frames of other sites for a page. Watch subscribes a session's attach and detach
 * events and then turns on auto-attach there. Attached keeps iframe targets: it records them in
 * m_sessions, sends the set-up, watches them in turn for nested frames, and only then lets them
 * run; every other target is released and detached. Each handler holds only a weak reference, so
 * events that arrive after the object is destroyed are dropped. After Close, m_closed stops any
 * further attaching.
 */
#include "cef/backend/chromium/FrameAttachments.h"

#include "cef/backend/chromium/JsonField.h"
#include "cef/backend/chromium/TargetSetUp.h"

namespace cefimpl::chromium {

FrameAttachments::FrameAttachments(DevToolsConnection& connection, Hooks hooks)
    : m_connection(connection), m_hooks(std::move(hooks)) {}

void FrameAttachments::Watch(const std::string& sessionId) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // After Close no new subscriptions are made for the session.
        if (m_closed) return;
    }
    // Subscribed before asking: frames that exist already attach at once.
    Subscribe(sessionId, "Target.attachedToTarget",
              [](FrameAttachments& self, const std::string& parent, const Json& e) {
                  self.Attached(parent, e);
              });
    Subscribe(sessionId, "Target.detachedFromTarget",
              [](FrameAttachments& self, const std::string&, const Json& e) { self.Detached(e); });
    // Sent on the watched session, so its frames' attachments arrive on that session.
    m_connection.Command("Target.setAutoAttach", FrameAutoAttachParams(), sessionId);
}

void FrameAttachments::Subscribe(
    const std::string& sessionId, const std::string& method,
    std::function<void(FrameAttachments&, const std::string&, const Json&)> handler) {
    // shared_from_this requires the object to be owned by a shared_ptr before Watch is called.
    std::weak_ptr<FrameAttachments> weak = shared_from_this();
    CdpSession::HandlerId id = m_connection.Session().On(
        method, sessionId, [weak, sessionId, handler](const Json& params) {
            if (auto self = weak.lock()) handler(*self, sessionId, params);
        });
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers.push_back(id);
}

void FrameAttachments::Attached(const std::string& parentSessionId, const Json& params) {
    const std::string sessionId = StringField(params, "sessionId");
    const Json info = ObjectField(params, "targetInfo");
    // Without a session id there is nothing to release or detach.
    if (sessionId.empty()) return;
    const bool held = BoolField(params, "waitingForDebugger");
    std::string functionsScript;
    bool take = StringField(info, "type") == "iframe";
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Once closed, even an iframe takes the path below: it is released and detached.
        take = take && !m_closed;
        if (take) m_sessions.insert(sessionId);
        // The script is copied under the lock so the set-up uses one consistent version.
        functionsScript = m_functionsScript;
    }
    if (!take) {
        // Workers and whatever else comes along are none of the page's
        // documents: they go on as if nobody had attached.
        if (held)
            m_connection.Command("Runtime.runIfWaitingForDebugger", Json::object(), sessionId);
        m_connection.Command("Target.detachFromTarget", {{"sessionId", sessionId}},
                             parentSessionId);
        return;
    }
    // The hook runs before any set-up command, so its subscriptions see the events that enabling
    // produces.
    if (m_hooks.attached) m_hooks.attached(sessionId);
    for (const TargetCommand& command : FrameTargetSetUp(functionsScript))
        m_connection.Command(command.method, command.params, sessionId);
    // Watching the frame's own session makes the frames nested in it attach as well.
    Watch(sessionId);
    // Released last, after the set-up and the watch, so the client's functions exist before the
    // frame's first script.
    if (held) m_connection.Command("Runtime.runIfWaitingForDebugger", Json::object(), sessionId);
}

void FrameAttachments::Detached(const Json& params) {
    const std::string sessionId = StringField(params, "sessionId");
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An unknown session (a released target, or any session after Close) is ignored, so
        // detached fires once per kept frame.
        if (!m_sessions.erase(sessionId)) return;
    }
    m_connection.Session().ForgetSession(sessionId);
    if (m_hooks.detached) m_hooks.detached(sessionId);
}

void FrameAttachments::SetFunctionsScript(const std::string& script) {
    std::set<std::string> sessions;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An unchanged script is not sent again.
        if (m_closed || script == m_functionsScript) return;
        m_functionsScript = script;
        sessions = m_sessions;
    }
    // The script is sent outside the lock, to the sessions copied under it.
    for (const std::string& sessionId : sessions)
        m_connection.Command("Page.addScriptToEvaluateOnNewDocument", {{"source", script}},
                             sessionId);
}

bool FrameAttachments::Has(const std::string& sessionId) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sessions.count(sessionId) != 0;
}

void FrameAttachments::Close() {
    std::set<std::string> sessions;
    std::vector<CdpSession::HandlerId> handlers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A second Close does nothing.
        if (m_closed) return;
        m_closed = true;
        sessions.swap(m_sessions);
        handlers.swap(m_handlers);
    }
    // Handlers are removed after the lock is released, from the lists swapped out under it.
    for (CdpSession::HandlerId id : handlers) m_connection.Session().Off(id);
    for (const std::string& sessionId : sessions) m_connection.Session().ForgetSession(sessionId);
}

}  // namespace cefimpl::chromium
