#include "cef/backend/chromium/PopupTargets.h"

#include <algorithm>

namespace cefimpl::chromium {

std::string PopupTargets::Asked(const std::string& openerFrameId) {
    Request request;
    request.ticket = std::to_string(++m_lastTicket);
    request.opener = openerFrameId;
    auto early = m_early.find(openerFrameId);
    if (early != m_early.end()) {
        request.targetId = early->second;
        m_early.erase(early);
    }
    m_requests.push_back(request);
    return request.ticket;
}

PopupTargets::Actions PopupTargets::Created(const std::string& openerFrameId,
                                            const std::string& targetId) {
    auto request = std::find_if(m_requests.begin(), m_requests.end(), [&](const Request& r) {
        return r.opener == openerFrameId && r.targetId.empty();
    });
    if (request == m_requests.end()) {
        m_early.emplace(openerFrameId, targetId);
        return {};
    }
    request->targetId = targetId;
    return Settle(request);
}

PopupTargets::Actions PopupTargets::Refused(const std::string& ticket) {
    auto request = Find(ticket);
    if (request == m_requests.end()) return {};
    request->refused = true;
    return Settle(request);
}

PopupTargets::Actions PopupTargets::Shown(const std::string& ticket, int browserId) {
    auto request = Find(ticket);
    // A ticket that is no more (its browser ended meanwhile): nothing to show.
    if (request == m_requests.end()) return {{Action::kCloseBrowser, std::string(), browserId}};
    request->browserId = browserId;
    return Settle(request);
}

PopupTargets::Actions PopupTargets::BrowserGone(int browserId) {
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        // The page's own close closes its target.
        shown = shown->second == browserId ? m_shown.erase(shown) : std::next(shown);
    }
    std::vector<std::string> tickets;
    for (const Request& request : m_requests) {
        if (request.browserId == browserId) tickets.push_back(request.ticket);
    }
    Actions actions;
    for (const std::string& ticket : tickets) {
        auto request = Find(ticket);
        request->browserGone = true;
        Actions settled = Settle(request);
        actions.insert(actions.end(), settled.begin(), settled.end());
    }
    return actions;
}

PopupTargets::Actions PopupTargets::Destroyed(const std::string& targetId) {
    auto shown = m_shown.find(targetId);
    if (shown != m_shown.end()) {
        const int browserId = shown->second;
        m_shown.erase(shown);
        return {{Action::kCloseBrowser, targetId, browserId}};
    }
    for (auto early = m_early.begin(); early != m_early.end(); ++early) {
        if (early->second == targetId) {
            m_early.erase(early);
            return {};
        }
    }
    auto request = std::find_if(m_requests.begin(), m_requests.end(),
                                [&](const Request& r) { return r.targetId == targetId; });
    if (request == m_requests.end()) return {};
    request->targetGone = true;
    return Settle(request);
}

void PopupTargets::Clear() {
    m_requests.clear();
    m_early.clear();
    m_shown.clear();
}

PopupTargets::Actions PopupTargets::Settle(std::vector<Request>::iterator request) {
    // Without its target a request waits, whatever the answer: the target
    // is still to be closed or shown once Chromium names it.
    if (request->targetId.empty()) return {};
    const bool unwanted = request->refused || request->browserGone;
    if (!unwanted && !request->browserId) return {};  // the answer is yet to come
    Actions actions;
    if (request->targetGone) {
        // The page closed it before it was shown (opened and closed at
        // once): the browser made for it has nothing to show. An unwanted
        // one has ended as it should.
        if (!unwanted)
            actions.push_back({Action::kCloseBrowser, request->targetId, request->browserId});
    } else if (unwanted) {
        actions.push_back({Action::kCloseTarget, request->targetId, 0});
    } else {
        m_shown[request->targetId] = request->browserId;
        actions.push_back({Action::kShow, request->targetId, request->browserId});
    }
    m_requests.erase(request);
    return actions;
}

std::vector<PopupTargets::Request>::iterator PopupTargets::Find(const std::string& ticket) {
    return std::find_if(m_requests.begin(), m_requests.end(),
                        [&](const Request& r) { return r.ticket == ticket; });
}

}  // namespace cefimpl::chromium
