// Our two ends of the pipe a browser started with --remote-debugging-pipe
// speaks the DevTools protocol over: one we write its commands into, one we
// read its answers and events from. Only the process holding these handles
// can drive the browser, and when they close (however this process ends)
// the browser reads the end of its input and quits.
//
// Both handles are opened for overlapped I/O, so that a read blocked on a
// browser that says nothing can be given up from another thread: a plain
// blocking read cannot be interrupted under Wine.
#pragma once

#include "handles/UniqueHandle.h"

#include <atomic>
#include <string>
#include <string_view>

namespace cefimpl::chromium {

class DevToolsPipe {
public:
    // The handles must have been opened with FILE_FLAG_OVERLAPPED.
    DevToolsPipe(UniqueHandle toBrowser, UniqueHandle fromBrowser);
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;

    // One reader thread at a time: the next bytes the browser sent; false
    // at the end of the stream (the browser closed its end or is gone), on
    // a failure, after Cancel, or after `timeoutMs`, with `error` saying which.
    bool Read(std::string& bytes, unsigned timeoutMs, std::string& error);
    // Bytes read ahead of their reader (at start-up), handed out first.
    void Unread(std::string bytes) { m_unread = std::move(bytes) + m_unread; }
    // One writer at a time: all of `bytes`, within `timeoutMs`.
    bool Write(std::string_view bytes, unsigned timeoutMs, std::string& error);
    // Any thread: our writing end closes; the browser reads the end of its
    // input. Not while a Write runs.
    void CloseToBrowser() { m_toBrowser.reset(); }
    // Any thread: every wait, now and later, gives up.
    void Cancel() { SetEvent(m_cancelled.get()); }
    // Every wait also gives up once `event` (manual-reset, owned by the
    // caller and outliving this pipe) is set: one signal for a whole start.
    void AlsoCancelledBy(HANDLE event) { m_alsoCancelled = event; }
    // Whether a Read met the end of the stream: the browser closed its end.
    bool BrowserClosed() const { return m_ended; }

private:
    // Waits for an overlapped operation; cancels it (and waits for the
    // cancellation) when `timeoutMs` passes or Cancel comes first.
    bool Finish(HANDLE file, OVERLAPPED& operation, unsigned timeoutMs, DWORD& count,
                std::string& error);

    UniqueHandle m_toBrowser;
    UniqueHandle m_fromBrowser;
    UniqueHandle m_readDone;
    UniqueHandle m_writeDone;
    UniqueHandle m_cancelled;
    HANDLE m_alsoCancelled = nullptr;  // not ours
    std::string m_unread;
    std::atomic<bool> m_ended{false};  // the browser closed its end
};

}  // namespace cefimpl::chromium
