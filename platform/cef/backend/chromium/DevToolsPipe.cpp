/*
 * Moves bytes through the browser pipe's two handles with overlapped I/O. Every read or write is
 * waited on in Finish together with the pipe's own cancel event and an optional outside one, so a
 * timeout or Cancel from another thread ends an operation that would otherwise block. Read hands
 * out bytes put back by Unread before touching the handle and marks m_ended once the browser's
 * side has closed. Write loops under a single deadline until every byte is out.
 */
#include "cef/backend/chromium/DevToolsPipe.h"

#include <algorithm>

namespace cefimpl::chromium {
namespace {

constexpr DWORD kReadChunk = 64 * 1024;

std::string Win32Error(const char* what, DWORD code) {
    return std::string(what) + " (error " + std::to_string(code) + ")";
}

bool IsEndOfStream(DWORD code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF ||
           code == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace

DevToolsPipe::DevToolsPipe(UniqueHandle toBrowser, UniqueHandle fromBrowser)
    : m_toBrowser(std::move(toBrowser)),
      m_fromBrowser(std::move(fromBrowser)),
      m_readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_writeDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_cancelled(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool DevToolsPipe::Read(std::string& bytes, unsigned timeoutMs, std::string& error) {
    // Put-back bytes come out in one piece, whatever their size, before any read from the handle.
    if (!m_unread.empty()) {
        bytes.swap(m_unread);
        m_unread.clear();
        return true;
    }
    if (!m_fromBrowser || !m_readDone) {
        error = "the pipe from the browser is closed";
        return false;
    }
    // At most 64 KiB per call; a longer message arrives over several calls, and the caller joins
    // the pieces.
    bytes.resize(kReadChunk);
    OVERLAPPED operation = {};
    operation.hEvent = m_readDone.get();
    // The event is manual-reset and reused by every read, so it is cleared first; otherwise Finish
    // could take the previous read's completion for this one.
    ResetEvent(operation.hEvent);
    DWORD count = 0;
    if (!ReadFile(m_fromBrowser.get(), &bytes[0], kReadChunk, nullptr, &operation) &&
        GetLastError() != ERROR_IO_PENDING) {
        const DWORD code = GetLastError();
        // Wine reports the end of a FIFO's writers as more than one error;
        // whichever it is, nothing more will come from the other side.
        m_ended = true;
        error = IsEndOfStream(code) ? "the browser closed its end of the pipe"
                                    : Win32Error("reading the pipe failed", code);
        return false;
    }
    if (!Finish(m_fromBrowser.get(), operation, timeoutMs, count, error)) return false;
    // A read that completes with zero bytes is the end of the stream.
    if (count == 0) {
        m_ended = true;
        error = "the browser closed its end of the pipe";
        return false;
    }
    bytes.resize(count);
    return true;
}

bool DevToolsPipe::Write(std::string_view bytes, unsigned timeoutMs, std::string& error) {
    // One deadline for the whole message: with 10000 ms and a first chunk that takes 7000, the
    // second chunk may wait only 3000.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!bytes.empty()) {
        if (!m_toBrowser || !m_writeDone) {
            error = "the pipe to the browser is closed";
            return false;
        }
        OVERLAPPED operation = {};
        operation.hEvent = m_writeDone.get();
        ResetEvent(operation.hEvent);
        // At most 1 MiB per WriteFile, so a 3 MiB message goes out in at least three operations.
        const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(m_toBrowser.get(), bytes.data(), size, nullptr, &operation) &&
            GetLastError() != ERROR_IO_PENDING) {
            const DWORD code = GetLastError();
            error = IsEndOfStream(code) || code == ERROR_NO_DATA
                        ? "the browser closed its end of the pipe"
                        : Win32Error("writing the pipe failed", code);
            return false;
        }
        const ULONGLONG now = GetTickCount64();
        DWORD count = 0;
        if (!Finish(m_toBrowser.get(), operation,
                    now < deadline ? static_cast<unsigned>(deadline - now) : 0, count, error)) {
            return false;
        }
        // A partial write leaves the rest of the bytes for the next turn of the loop.
        bytes.remove_prefix(std::min<size_t>(count, bytes.size()));
    }
    return true;
}

bool DevToolsPipe::Finish(HANDLE file, OVERLAPPED& operation, unsigned timeoutMs, DWORD& count,
                          std::string& error) {
    const HANDLE events[] = {operation.hEvent, m_cancelled.get(), m_alsoCancelled};
    // Without an outside event only two handles are waited on, so no null handle reaches the wait.
    const DWORD waited = WaitForMultipleObjects(m_alsoCancelled ? 3 : 2, events, FALSE, timeoutMs);
    if (waited != WAIT_OBJECT_0) {
        CancelIoEx(file, &operation);
        // The operation refers to this frame's OVERLAPPED: it must be over
        // before the frame goes, whether it was cancelled or finished meanwhile.
        GetOverlappedResult(file, &operation, &count, TRUE);
        // Indexes 1 and 2 are the cancel events; a timeout or a failed wait is reported as no
        // answer in time.
        error = waited == WAIT_OBJECT_0 + 1 || waited == WAIT_OBJECT_0 + 2
                    ? "the pipe was closed on our side"
                    : "no answer through the pipe in time";
        return false;
    }
    if (!GetOverlappedResult(file, &operation, &count, FALSE)) {
        const DWORD code = GetLastError();
        // Only a failure on the reading handle sets m_ended; a failed write leaves BrowserClosed
        // as it was.
        if (file == m_fromBrowser.get()) m_ended = true;
        error = IsEndOfStream(code) || code == ERROR_NO_DATA
                    ? "the browser closed its end of the pipe"
                    : Win32Error("the pipe failed", code);
        return false;
    }
    return true;
}

}  // namespace cefimpl::chromium
