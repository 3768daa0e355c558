#include "cef/backend/chromium/DevToolsConnection.h"

#include "cef/backend/chromium/PipeMessageDecoder.h"

#include <condition_variable>
#include <cstdio>

namespace cefimpl::chromium {
namespace {

// A browser that takes this long to read one command is hung; the
// connection is then beyond repair.
constexpr unsigned kWriteTimeoutMs = 10000;

CdpResponse Unanswered(std::string reason) {
    CdpResponse response;
    response.ok = false;
    response.errorMessage = std::move(reason);
    return response;
}

}  // namespace

// ---- Opening ----------------------------------------------------------------------

bool DevToolsConnection::Open(std::unique_ptr<DevToolsPipe> pipe) {
    if (m_reader) return Fail("already open");
    if (!pipe) return Fail("no pipe to the browser");
    m_closing = false;
    m_pipe = std::move(pipe);
    m_open = true;
    m_reader.reset(CreateThread(nullptr, 0, &DevToolsConnection::ReaderMain, this, 0, nullptr));
    if (m_reader) return true;
    m_open = false;
    m_pipe.reset();
    return Fail("no thread for reading the pipe");
}

// ---- Reading ----------------------------------------------------------------------

DWORD WINAPI DevToolsConnection::ReaderMain(void* self) {
    static_cast<DevToolsConnection*>(self)->Read();
    return 0;
}

void DevToolsConnection::Read() {
    PipeMessageDecoder decoder;
    std::string reason;
    std::string bytes;
    std::string message;
    while (m_pipe->Read(bytes, INFINITE, reason)) {
        decoder.Feed(bytes);
        PipeMessageDecoder::Status status;
        while ((status = decoder.Next(message)) == PipeMessageDecoder::kMessage) {
            m_session.Dispatch(message);
        }
        if (status == PipeMessageDecoder::kError) {
            reason = "the browser broke the pipe's framing: " + decoder.Error();
            break;
        }
    }
    // Cleared before the waiting commands fail, so a command that comes
    // after them finds the connection closed and fails on its own.
    m_open = false;
    m_session.FailPending(reason);
    if (!m_closing && m_onLost) m_onLost(reason);
}

// ---- Sending ----------------------------------------------------------------------

void DevToolsConnection::Command(const std::string& method, const nlohmann::json& params,
                                 const std::string& sessionId,
                                 CdpSession::ResponseHandler onResponse) {
    const std::string text = m_session.Command(method, params, sessionId, std::move(onResponse));
    if (!Send(text)) {
        // Nothing sent can be answered any more, this command included.
        m_session.FailPending("the connection to the browser is closed");
    }
}

CdpResponse DevToolsConnection::Call(const std::string& method, const nlohmann::json& params,
                                     const std::string& sessionId, unsigned timeoutMs) {
    // Shared with the handler, which may still run after a timed-out wait.
    struct Waiter {
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
        CdpResponse response;
    };
    auto waiter = std::make_shared<Waiter>();
    Command(method, params, sessionId, [waiter](const CdpResponse& response) {
        std::lock_guard<std::mutex> hold(waiter->lock);
        waiter->response = response;
        waiter->done = true;
        waiter->answered.notify_all();
    });
    std::unique_lock<std::mutex> hold(waiter->lock);
    if (!waiter->answered.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                   [&] { return waiter->done; })) {
        return Unanswered("no answer to " + method + " within " + std::to_string(timeoutMs) +
                          " ms");
    }
    return waiter->response;
}

bool DevToolsConnection::Send(const std::string& text) {
    // The protocol's JSON escapes every control character, so a NUL inside
    // a message would be ours to blame; it never goes out half-framed.
    const std::optional<std::string> framed = EncodePipeMessage(text);
    if (!framed) return false;
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (!m_open) return false;
    std::string error;
    if (m_pipe->Write(*framed, kWriteTimeoutMs, error)) return true;
    // Part of a message may be in the pipe: the stream is beyond repair,
    // and the reader must hear so.
    if (!m_closing) {
        fprintf(stderr, "engine: sending to Chromium failed (%s)\n", error.c_str());
        fflush(stderr);
    }
    m_open = false;
    m_pipe->Cancel();
    return false;
}

// ---- Closing ----------------------------------------------------------------------

bool DevToolsConnection::Close(unsigned timeoutMs) {
    m_closing = true;
    bool ended = false;
    if (m_reader) {
        {
            std::lock_guard<std::mutex> hold(m_sendLock);
            m_open = false;
            m_pipe->CloseToBrowser();
        }
        // The browser reads the end of its input and quits, closing its end
        // of the pipe as it goes; the reader then sees the end of the stream.
        ended = WaitForSingleObject(m_reader.get(), timeoutMs) == WAIT_OBJECT_0 &&
                m_pipe->BrowserClosed();
        m_pipe->Cancel();
        WaitForSingleObject(m_reader.get(), INFINITE);
        m_reader.reset();
    }
    {
        std::lock_guard<std::mutex> hold(m_sendLock);
        m_open = false;
        m_pipe.reset();
    }
    m_session.FailPending("the connection to the browser is closed");
    return ended;
}

bool DevToolsConnection::Fail(std::string error) {
    m_error = std::move(error);
    return false;
}

}  // namespace cefimpl::chromium
