// The windows pages open with window.open, which hands the page its window:
// Chromium makes each one's target at once, with the page as its opener,
// while the client's popup policy answers later. Each request is matched
// with its target, in order, per opening frame; what becomes of the target
// follows from the answer: shown in the popup browser the engine made for
// it, or closed, so that a window the client refused or sent to the
// external browser leaves nothing behind in Chromium.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class PopupTargets {
public:
    struct Action {
        enum Kind {
            kShow,          // the browser shows the target from now on
            kCloseTarget,   // nobody shows it
            kCloseBrowser,  // its target has ended: its window goes
        } kind;
        std::string targetId;
        int browserId = 0;
        bool operator==(const Action& that) const {
            return kind == that.kind && targetId == that.targetId && browserId == that.browserId;
        }
    };
    using Actions = std::vector<Action>;

    // A frame of a page opened a window; the ticket names the request.
    std::string Asked(const std::string& openerFrameId);
    // Chromium made a target opened by the frame.
    Actions Created(const std::string& openerFrameId, const std::string& targetId);
    // The client refused the request, or showed it some other way.
    Actions Refused(const std::string& ticket);
    // The engine made the browser that shows the request's window.
    Actions Shown(const std::string& ticket, int browserId);
    // The browser's window closed.
    Actions BrowserGone(int browserId);
    // The target ended: closed by its own page, or by anybody else.
    Actions Destroyed(const std::string& targetId);
    // The browser that held every target ended.
    void Clear();

private:
    struct Request {
        std::string ticket;
        std::string opener;
        std::string targetId;  // empty until Chromium made it
        int browserId = 0;     // 0 until the engine made it
        bool refused = false;
        bool browserGone = false;
        bool targetGone = false;
    };
    // What the request's state asks for, once it has its target; a request
    // that is settled is forgotten.
    Actions Settle(std::vector<Request>::iterator request);
    std::vector<Request>::iterator Find(const std::string& ticket);

    unsigned m_lastTicket = 0;
    std::vector<Request> m_requests;  // in the order they were asked
    // Targets made before their request came, per opener, in order.
    std::multimap<std::string, std::string> m_early;
    std::map<std::string, int> m_shown;  // target id -> the browser showing it
};

}  // namespace cefimpl::chromium
