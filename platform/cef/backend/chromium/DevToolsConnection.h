// The DevTools protocol's session over the pipe to the browser we started:
// a reader thread splits what the browser sends into messages and
// dispatches them to the session (responses, events), and commands go out
// from any thread, one message at a time.
//
// The pipe is the browser's lifeline: closing the connection closes our
// end, and the browser quits. Every command still waiting then fails, as do
// commands sent afterwards, so nobody waits for an answer that cannot come.
#pragma once

#include "handles/UniqueHandle.h"
#include "cef/backend/chromium/CdpSession.h"
#include "cef/backend/chromium/DevToolsPipe.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class DevToolsConnection {
public:
    static constexpr unsigned kDefaultTimeoutMs = 10000;

    DevToolsConnection() = default;
    ~DevToolsConnection() { Close(); }
    DevToolsConnection(const DevToolsConnection&) = delete;
    DevToolsConnection& operator=(const DevToolsConnection&) = delete;

    // Takes the pipe to a started browser and starts reading it.
    bool Open(std::unique_ptr<DevToolsPipe> pipe);
    const std::string& Error() const { return m_error; }
    bool IsOpen() const { return m_open; }

    // Events are subscribed here; its handlers run on the reader thread.
    CdpSession& Session() { return m_session; }

    // Any thread. `onResponse` always runs once: with the answer, or with a
    // failure when the connection is or goes down first.
    void Command(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
                 const std::string& sessionId = {}, CdpSession::ResponseHandler onResponse = {});
    // Sends and waits for the answer; a failure (code 0) after `timeoutMs`.
    // Never from an event handler: the answer comes on the thread it blocks.
    CdpResponse Call(const std::string& method,
                     const nlohmann::json& params = nlohmann::json::object(),
                     const std::string& sessionId = {}, unsigned timeoutMs = kDefaultTimeoutMs);

    // Any thread but the reader's: closes our end of the pipe, so the
    // browser quits, and waits up to `timeoutMs` for it to close its end as
    // it goes; true when it did. The reader has ended either way.
    bool Close(unsigned timeoutMs = 0);
    // Set before Open: runs on the reader thread when the browser ends the
    // connection (it closed or died), not when Close ends it.
    void OnLost(std::function<void(const std::string& reason)> handler) {
        m_onLost = std::move(handler);
    }

private:
    static DWORD WINAPI ReaderMain(void* self);
    void Read();
    bool Send(const std::string& text);
    bool Fail(std::string error);

    CdpSession m_session;
    std::unique_ptr<DevToolsPipe> m_pipe;
    UniqueHandle m_reader;
    std::mutex m_sendLock;  // one message at a time into the pipe
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_closing{false};
    std::function<void(const std::string&)> m_onLost;
    std::string m_error;
};

}  // namespace cefimpl::chromium
