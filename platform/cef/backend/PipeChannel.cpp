/*
 * Carries length-prefixed frames over a named pipe, on a thread of its own with overlapped I/O.
 * Listen creates the server end, which waits for one client; Connect opens the client end. Send
 * queues bytes under the mutex and sets the wake event. The channel thread waits on stop, read
 * completion, wake and write completion, keeping one read and at most one write outstanding, and
 * hands each complete frame to the listener. When the loop ends, the channel closes, cancels
 * pending I/O, reports the reason through OnClosed, and only then marks itself ended.
 */
#include "cef/backend/PipeChannel.h"

#include "cef/backend/WireProtocol.h"

namespace cefimpl {
namespace {

constexpr DWORD kPipeBufferBytes = 64 * 1024;
// A render process that has not connected by then is not going to.
constexpr DWORD kConnectTimeoutMs = 20000;

UniqueHandle NewEvent(bool manualReset) {
    return UniqueHandle(CreateEventW(nullptr, manualReset, FALSE, nullptr));
}

}  // namespace

// Stop is manual reset so it stays set once signalled, and wake is auto reset so each wait
// consumes it. The overlapped events are manual reset. A failed creation is caught in Start.
PipeChannel::PipeChannel(UniqueHandle pipe, bool waitForClient, Listener& listener)
    : m_pipe(std::move(pipe)), m_waitForClient(waitForClient), m_listener(listener) {
    m_stopEvent = NewEvent(true);
    m_wakeEvent = NewEvent(false);
    m_readEvent = NewEvent(true);
    m_writeEvent = NewEvent(true);
    m_readOverlapped.hEvent = m_readEvent.get();
    m_writeOverlapped.hEvent = m_writeEvent.get();
}

// FILE_FLAG_FIRST_PIPE_INSTANCE with a single instance makes creation fail if a pipe of this name
// already exists. The buffers are 64 KiB in each direction.
std::unique_ptr<PipeChannel> PipeChannel::Listen(const std::wstring& name, Listener& listener) {
    UniqueHandle pipe(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kPipeBufferBytes, kPipeBufferBytes, 0,
        nullptr));
    if (!pipe) return nullptr;
    return std::unique_ptr<PipeChannel>(new PipeChannel(std::move(pipe), true, listener));
}

std::unique_ptr<PipeChannel> PipeChannel::Connect(const std::wstring& name, Listener& listener) {
    // Makes up to 50 attempts while the server's instance is busy, waiting up to 100 ms before
    // each retry. Any other error gives up at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        UniqueHandle pipe(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (pipe) {
            return std::unique_ptr<PipeChannel>(new PipeChannel(std::move(pipe), false, listener));
        }
        if (GetLastError() != ERROR_PIPE_BUSY) return nullptr;
        WaitNamedPipeW(name.c_str(), 100);
    }
    return nullptr;
}

// If the thread fails to start, the channel is marked ended at once, so HasEnded is true without
// OnClosed ever being called.
bool PipeChannel::Start(HANDLE peer) {
    if (!m_stopEvent || !m_wakeEvent || !m_readEvent || !m_writeEvent) return false;
    m_peer = peer;
    if (m_thread.Start(&PipeChannel::ThreadMain, this)) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_ended = true;
    return false;
}

bool PipeChannel::Send(std::string bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) return false;
    m_outgoing.push_back(std::move(bytes));
    SetEvent(m_wakeEvent.get());
    return true;
}

bool PipeChannel::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool PipeChannel::HasEnded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

// Called before the thread started, setting the event makes a later Serve end at once, because
// stop is checked first.
void PipeChannel::Stop() {
    // From its own listener the channel can only be told to stop.
    if (!m_thread.Started() || m_thread.IsCurrent()) {
        if (m_stopEvent) SetEvent(m_stopEvent.get());
        return;
    }
    SetEvent(m_stopEvent.get());
    // The channel thread waits on nobody, so a plain wait cannot deadlock.
    m_thread.Join();
}

// The order matters. Marking the channel closed and clearing the queue makes Send fail from then
// on. Cancelling I/O frees the buffers before the listener hears why the channel ended. Setting
// m_ended last means HasEnded is true only after OnClosed has returned.
DWORD WINAPI PipeChannel::ThreadMain(void* self) {
    auto* channel = static_cast<PipeChannel*>(self);
    ChannelEnd end = channel->Serve();
    {
        std::lock_guard<std::mutex> lock(channel->m_mutex);
        channel->m_open = false;
        channel->m_outgoing.clear();
    }
    channel->CancelPendingIo();
    channel->m_listener.OnClosed(end);
    std::lock_guard<std::mutex> lock(channel->m_mutex);
    channel->m_ended = true;
    return 0;
}

// ---- Connection -------------------------------------------------------------

bool PipeChannel::WaitForClient(ChannelEnd& end) {
    OVERLAPPED overlapped = {};
    UniqueHandle connected = NewEvent(true);
    overlapped.hEvent = connected.get();
    // The connection can complete at once, or the client may have connected before
    // ConnectNamedPipe was called (ERROR_PIPE_CONNECTED); both count as connected.
    if (ConnectNamedPipe(m_pipe.get(), &overlapped) || GetLastError() == ERROR_PIPE_CONNECTED) {
        return true;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        end = ChannelEnd{ChannelEnd::kConnectFailed, "the pipe does not accept connections"};
        return false;
    }
    // The wait ends on a connection, on stop, when the peer process exits, or after 20 s. The peer
    // handle is waited on only when one was given.
    HANDLE waits[] = {connected.get(), m_stopEvent.get(), m_peer};
    DWORD count = m_peer ? 3 : 2;
    DWORD result = WaitForMultipleObjects(count, waits, FALSE, kConnectTimeoutMs);
    DWORD ignored = 0;
    if (result == WAIT_OBJECT_0 &&
        GetOverlappedResult(m_pipe.get(), &overlapped, &ignored, FALSE)) {
        return true;
    }
    // The pending connect is cancelled and waited out, because its OVERLAPPED and event live on
    // this stack frame.
    CancelIoEx(m_pipe.get(), &overlapped);
    GetOverlappedResult(m_pipe.get(), &overlapped, &ignored, TRUE);
    if (result == WAIT_OBJECT_0 + 1) {
        end = ChannelEnd{ChannelEnd::kStopped, "stopped"};
    } else if (result == WAIT_OBJECT_0 + 2) {
        end = ChannelEnd{ChannelEnd::kConnectFailed, "the render process ended before connecting"};
    } else {
        end = ChannelEnd{ChannelEnd::kConnectFailed, "the render process did not connect"};
    }
    return false;
}

// ---- The I/O loop -------------------------------------------------------------

ChannelEnd PipeChannel::Serve() {
    ChannelEnd end;
    if (m_waitForClient && !WaitForClient(end)) return end;
    if (!StartRead(end)) return end;
    for (;;) {
        if (!m_writing) StartWrite();
        HANDLE waits[] = {m_stopEvent.get(), m_readEvent.get(), m_wakeEvent.get(),
                          m_writeEvent.get()};
        DWORD count = m_writing ? 4 : 3;
        // Stop is index 0, so it wins when several events are signalled. The write event is waited
        // on only while a write is outstanding; as a manual-reset event it stays signalled after
        // completion and would otherwise end every wait at once.
        DWORD result = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0) return ChannelEnd{ChannelEnd::kStopped, "stopped"};
        if (result == WAIT_OBJECT_0 + 1) {
            // A read completion appends the bytes, delivers every whole frame, and starts the next
            // read. A wake (index 2) only loops back to StartWrite.
            if (!FinishRead(end) || !CutFrames(end) || !StartRead(end)) return end;
        } else if (result == WAIT_OBJECT_0 + 3) {
            if (!FinishWrite(end)) return end;
        } else if (result != WAIT_OBJECT_0 + 2) {
            return ChannelEnd{ChannelEnd::kPeerGone, "wait failed"};
        }
    }
}

bool PipeChannel::StartRead(ChannelEnd& end) {
    // Completion (at once or later) signals the event either way.
    if (!ReadFile(m_pipe.get(), m_readBuffer, sizeof m_readBuffer, nullptr, &m_readOverlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        end = ChannelEnd{ChannelEnd::kPeerGone, "broken pipe"};
        return false;
    }
    m_reading = true;
    return true;
}

bool PipeChannel::FinishRead(ChannelEnd& end) {
    DWORD bytes = 0;
    m_reading = false;
    if (!GetOverlappedResult(m_pipe.get(), &m_readOverlapped, &bytes, FALSE)) {
        end = ChannelEnd{ChannelEnd::kPeerGone, "broken pipe"};
        return false;
    }
    m_input.append(m_readBuffer, bytes);
    return true;
}

// Each frame is a 4-byte little-endian length followed by that many bytes. For example, with 05 00
// 00 00 and only 3 further bytes, the frame is incomplete and is kept; once all 5 bytes arrive it
// goes to OnFrame and the offset moves by 9.
bool PipeChannel::CutFrames(ChannelEnd& end) {
    size_t offset = 0;
    while (m_input.size() - offset >= 4) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= static_cast<uint32_t>(static_cast<unsigned char>(m_input[offset + i]))
                      << (8 * i);
        }
        // Rejected before a byte of it is buffered: a hostile length must
        // cost nothing.
        if (length == 0 || length > kMaxFrameBytes) {
            end = ChannelEnd{ChannelEnd::kProtocolError, "frame length " + std::to_string(length) +
                                                             " outside 1.." +
                                                             std::to_string(kMaxFrameBytes)};
            return false;
        }
        if (m_input.size() - offset - 4 < length) {
            // Reserves room for the whole pending frame so that later reads append without
            // repeated reallocation.
            m_input.reserve(offset + 4 + length);
            break;
        }
        // A non-empty string from the listener ends the channel as a protocol error.
        std::string error = m_listener.OnFrame(m_input.substr(offset + 4, length));
        offset += 4 + length;
        if (!error.empty()) {
            end = ChannelEnd{ChannelEnd::kProtocolError, error};
            return false;
        }
    }
    // All delivered frames are removed in one erase, and a partial frame stays at the front.
    m_input.erase(0, offset);
    return true;
}

// At most one write is outstanding, and m_writeData owns its bytes until the write completes.
void PipeChannel::StartWrite() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_outgoing.empty()) return;
        m_writeData = std::move(m_outgoing.front());
        m_outgoing.pop_front();
    }
    if (!WriteFile(m_pipe.get(), m_writeData.data(), static_cast<DWORD>(m_writeData.size()),
                   nullptr, &m_writeOverlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        // The read side notices the broken pipe and ends the channel.
        m_writeData.clear();
        return;
    }
    m_writing = true;
}

bool PipeChannel::FinishWrite(ChannelEnd& end) {
    DWORD bytes = 0;
    m_writing = false;
    if (!GetOverlappedResult(m_pipe.get(), &m_writeOverlapped, &bytes, FALSE)) {
        end = ChannelEnd{ChannelEnd::kPeerGone, "broken pipe"};
        return false;
    }
    // For example, if 100 bytes were queued and 60 were written, the remaining 40 go back to the
    // front of the queue.
    if (bytes < m_writeData.size()) {
        // A short write: the rest goes out next, before any other frame.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outgoing.push_front(m_writeData.substr(bytes));
    }
    m_writeData.clear();
    return true;
}

// Runs on the channel thread after Serve has returned, so nothing starts a new operation
// meanwhile.
void PipeChannel::CancelPendingIo() {
    DWORD ignored = 0;
    // The buffers belong to the operations until they have completed.
    if (m_reading) {
        CancelIoEx(m_pipe.get(), &m_readOverlapped);
        GetOverlappedResult(m_pipe.get(), &m_readOverlapped, &ignored, TRUE);
        m_reading = false;
    }
    if (m_writing) {
        CancelIoEx(m_pipe.get(), &m_writeOverlapped);
        GetOverlappedResult(m_pipe.get(), &m_writeOverlapped, &ignored, TRUE);
        m_writing = false;
    }
}

}  // namespace cefimpl
