#include "cef/backend/chromium/FrameDecoder.h"

#include "cef/backend/chromium/Base64.h"

#include "handles/ComScope.h"

#include <chrono>

namespace cefimpl::chromium {

FrameDecoder::FrameDecoder(FrameSurface& surface, HWND window, std::function<void()> tick,
                           DWORD tickMs)
    : m_surface(surface), m_window(window), m_tick(std::move(tick)), m_tickMs(tickMs) {}

FrameDecoder::~FrameDecoder() { Stop(); }

bool FrameDecoder::Start() {
    return m_thread.Started() || m_thread.Start(&FrameDecoder::Main, this);
}

void FrameDecoder::Push(std::string base64, std::function<void()> done) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping) return;
        m_jobs.push_back({std::move(base64), std::move(done)});
    }
    m_wake.notify_one();
}

void FrameDecoder::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_one();
    // From its own thread it ends when the current tick returns.
    m_thread.Join();
}

DWORD WINAPI FrameDecoder::Main(void* self) {
    // The platform's image decoders are COM objects; the thread keeps COM
    // for its life rather than for every frame.
    ComScope com;
    static_cast<FrameDecoder*>(self)->Run();
    return 0;
}

void FrameDecoder::Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    auto nextTick = std::chrono::steady_clock::now();
    while (!m_stopping) {
        if (std::chrono::steady_clock::now() >= nextTick) {
            hold.unlock();
            if (m_tick) m_tick();
            hold.lock();
            nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_tickMs);
            continue;
        }
        if (m_jobs.empty()) {
            m_wake.wait_until(hold, nextTick, [this] { return m_stopping || !m_jobs.empty(); });
            continue;
        }
        // Only the newest frame is worth its decoding; the older ones are
        // passed over, and count as done.
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        hold.unlock();
        for (size_t i = 0; i + 1 < jobs.size(); ++i) {
            if (jobs[i].done) jobs[i].done();
        }
        Decode(jobs.back());
        hold.lock();
    }
}

void FrameDecoder::Decode(const Job& job) {
    std::optional<std::string> picture = Base64Decode(job.base64);
    if (picture && m_surface.Offer(*picture) && m_window) InvalidateRect(m_window, nullptr, FALSE);
    if (job.done) job.done();
}

}  // namespace cefimpl::chromium
