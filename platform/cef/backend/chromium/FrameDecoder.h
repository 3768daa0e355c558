// A panel's pictures decoded on a thread of their own. The connection's
// reader thread hands over each encoded frame as it comes and goes back to
// reading at once, so the page's network requests, which it lets go on,
// never wait behind a frame. The newest frame waiting is decoded into the
// panel's surface, whose window is then asked to paint; older ones waiting
// are passed over. Between frames the thread wakes now and then for its
// owner's look at the panel.
#pragma once

#include "cef/backend/chromium/FrameSurface.h"
#include "handles/OwnedThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class FrameDecoder {
public:
    // `tick` runs on the decoder's thread at least every `tickMs`.
    FrameDecoder(FrameSurface& surface, HWND window, std::function<void()> tick, DWORD tickMs);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    bool Start();
    // Any thread: a frame's picture as the protocol carries it (base64 of
    // JPEG or PNG bytes). `done` runs on the decoder's thread once it is
    // shown, passed over or found broken; not at all if the decoder stops
    // first.
    void Push(std::string base64, std::function<void()> done);
    // Any thread but the decoder's: ends the thread, dropping what waits.
    void Stop();
    bool OnDecoderThread() const { return m_thread.IsCurrent(); }

private:
    struct Job {
        std::string base64;
        std::function<void()> done;
    };
    static DWORD WINAPI Main(void* self);
    void Run();
    void Decode(const Job& job);

    FrameSurface& m_surface;
    const HWND m_window;
    const std::function<void()> m_tick;
    const DWORD m_tickMs;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    OwnedThread m_thread;
};

}  // namespace cefimpl::chromium
