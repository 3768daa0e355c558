// The frames of other sites in a page. Chromium renders them in processes
// of their own, each a target beside the page's: the page's own set-up
// never reaches them. Every target of the page (the page's, and a frame's
// for the frames nested in it) has them attach on the page's connection,
// held at their start; each gets the page's set-up there, and is let run
// only then, so that the client's functions exist before its first script.
//
// What the frames then report (documents, load events, popups, challenges,
// dialogs) comes on their own sessions; the page subscribes them as it does
// its own (`Hooks::attached`). Input and pictures stay with the page's
// target: the frames are drawn in the page's pictures.
//
// Threads: attachments come on the connection's reader thread; the rest is
// called from any.
#pragma once

#include "cef/backend/chromium/DevToolsConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class FrameAttachments : public std::enable_shared_from_this<FrameAttachments> {
public:
    struct Hooks {
        // Reader thread: a frame's session, before anything is enabled on it.
        std::function<void(const std::string& sessionId)> attached;
        // Reader thread: the frame's session has ended.
        std::function<void(const std::string& sessionId)> detached;
    };

    FrameAttachments(DevToolsConnection& connection, Hooks hooks);

    // The frames of other sites in the target of `sessionId` attach from now on.
    void Watch(const std::string& sessionId);
    // The script that makes the client's functions callable: sent to the
    // frames attached, and part of every later frame's set-up.
    void SetFunctionsScript(const std::string& script);
    bool Has(const std::string& sessionId) const;
    // The frames' sessions end here; nothing attaches afterwards.
    void Close();

private:
    using Json = nlohmann::json;

    void Attached(const std::string& parentSessionId, const Json& params);
    void Detached(const Json& params);
    // `handler` gets the session the event came on.
    void Subscribe(const std::string& sessionId, const std::string& method,
                   std::function<void(FrameAttachments&, const std::string&, const Json&)> handler);

    DevToolsConnection& m_connection;
    const Hooks m_hooks;
    mutable std::mutex m_lock;
    bool m_closed = false;
    std::string m_functionsScript;
    std::set<std::string> m_sessions;
    std::vector<CdpSession::HandlerId> m_handlers;
};

}  // namespace cefimpl::chromium
