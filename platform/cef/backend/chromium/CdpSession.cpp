/*
 * Matches DevTools protocol messages to their callers. Command numbers each outgoing command and
 * keeps its response handler until a message with that id arrives. On keeps event handlers by
 * method and session id. Dispatch sends each parsed message to one or the other. Every handler
 * runs outside m_lock, so it may issue commands or change subscriptions itself. FailPending and
 * ForgetSession answer commands that will never get a reply with a failure.
 */
#include "cef/backend/chromium/CdpSession.h"

#include "cef/backend/chromium/JsonField.h"

#include <utility>
#include <vector>

namespace cefimpl::chromium {
namespace {

using nlohmann::json;

CdpResponse ResponseFrom(const json& message) {
    CdpResponse response;
    const auto error = message.find("error");
    if (error != message.end()) {
        // An error member makes the response a failure even if a result is also present.
        response.ok = false;
        if (error->is_object()) {
            const auto code = error->find("code");
            if (code != error->end() && code->is_number_integer())
                response.errorCode = code->get<int64_t>();
            response.errorMessage = StringField(*error, "message");
        }
        return response;
    }
    const auto result = message.find("result");
    // A missing or non-object result leaves result at its default.
    if (result != message.end() && result->is_object()) response.result = *result;
    return response;
}

CdpResponse Failure(const std::string& reason) {
    CdpResponse response;
    response.ok = false;
    response.errorMessage = reason;
    return response;
}

}  // namespace

std::string CdpSession::Command(const std::string& method, const json& params,
                                const std::string& sessionId, ResponseHandler onResponse) {
    int64_t id;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        id = ++m_lastId;
        // Registered before the text is returned for sending, so a reply cannot arrive ahead of
        // its handler.
        m_pending[id] = Pending{sessionId, std::move(onResponse)};
    }
    json message = {{"id", id}, {"method", method}};
    // A null params is left out of the message entirely.
    if (!params.is_null()) message["params"] = params;
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    // Text from pages may hold broken UTF-8; it goes as U+FFFD rather than
    // as an exception.
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

CdpSession::HandlerId CdpSession::On(const std::string& method, const std::string& sessionId,
                                     EventHandler handler) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_subscriptions[++m_lastHandlerId] = Subscription{method, sessionId, std::move(handler)};
    return m_lastHandlerId;
}

void CdpSession::Off(HandlerId id) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_subscriptions.erase(id);
}

bool CdpSession::Guarded(const std::function<void()>& work) {
    // What the browser sends is input: a field of an unexpected type that a
    // handler reads strictly costs that handler this message, never the
    // connection's reader, which has to go on for every other page.
    try {
        work();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

CdpSession::Dispatched CdpSession::Dispatch(std::string_view text) {
    const json message = json::parse(text, nullptr, false);
    // Parsing without exceptions yields a discarded value on bad JSON; that value is not an
    // object, so it is reported as malformed like any non-object.
    if (!message.is_object()) return Dispatched::kMalformed;  // a parse error reads as discarded
    if (message.contains("id")) return DispatchResponse(message);
    return DispatchEvent(message);
}

CdpSession::Dispatched CdpSession::DispatchResponse(const json& message) {
    const json& id = *message.find("id");
    if (!id.is_number_integer()) return Dispatched::kMalformed;
    ResponseHandler onResponse;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_pending.find(id.get<int64_t>());
        if (found == m_pending.end()) return Dispatched::kUnknownId;
        onResponse = std::move(found->second.onResponse);
        // The handler is removed under the lock and called after it is released; a response
        // repeating the id then reads as kUnknownId.
        m_pending.erase(found);
    }
    if (onResponse && !Guarded([&] { onResponse(ResponseFrom(message)); }))
        return Dispatched::kMalformed;
    return Dispatched::kResponse;
}

CdpSession::Dispatched CdpSession::DispatchEvent(const json& message) {
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string()) return Dispatched::kMalformed;
    const std::string name = method->get<std::string>();
    // An event without a sessionId reaches only subscriptions made with an empty session id.
    const std::string sessionId = StringField(message, "sessionId");
    std::vector<EventHandler> handlers;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& entry : m_subscriptions) {
            const Subscription& s = entry.second;
            // Handlers are copied so that one calling Off during dispatch does not disturb this
            // loop.
            if (s.method == name && s.sessionId == sessionId) handlers.push_back(s.handler);
        }
    }
    if (handlers.empty()) return Dispatched::kUnhandledEvent;
    static const json kNoParams = json::object();
    const auto params = message.find("params");
    // Handlers always get an object, empty when the event has no params.
    const json& given = params != message.end() ? *params : kNoParams;
    bool read = true;
    // Guarded comes before read so that every handler runs even after an earlier one throws.
    for (const EventHandler& handler : handlers) read = Guarded([&] { handler(given); }) && read;
    return read ? Dispatched::kEvent : Dispatched::kMalformed;
}

void CdpSession::FailPending(const std::string& reason) {
    FailWhere([](const Pending&) { return true; }, reason);
}

void CdpSession::ForgetSession(const std::string& sessionId) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
            // Drops every subscription of the detached session, then fails its outstanding
            // commands.
            it = it->second.sessionId == sessionId ? m_subscriptions.erase(it) : std::next(it);
        }
    }
    FailWhere([&sessionId](const Pending& p) { return p.sessionId == sessionId; },
              "target detached");
}

void CdpSession::FailWhere(const std::function<bool(const Pending&)>& which,
                           const std::string& reason) {
    std::vector<ResponseHandler> failed;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!which(it->second)) {
                ++it;
                continue;
            }
            // Handlers are gathered under the lock and called after it, so a handler that sends a
            // new command cannot deadlock on m_lock.
            failed.push_back(std::move(it->second.onResponse));
            it = m_pending.erase(it);
        }
    }
    const CdpResponse response = Failure(reason);
    for (const ResponseHandler& onResponse : failed) {
        if (onResponse) onResponse(response);
    }
}

size_t CdpSession::PendingCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pending.size();
}

}  // namespace cefimpl::chromium
