/*
 * Keeps the window handle and the dismissed and answered flags under one lock, so a dismissal from
 * any thread and the window thread's attach, detach and answer happen in a single order.
 */
#include "cef/backend/chromium/WindowThread.h"

namespace cefimpl::chromium {

void WindowThread::Dismiss() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_dismissed = true;
    if (m_window) PostMessageW(m_window, m_closeMessage, 0, 0);
}

void WindowThread::End() {
    Dismiss();
    m_thread.Join();
}

bool WindowThread::Attach(HWND window) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = window;
    if (!m_dismissed) return true;
    // The dismissal came before the window existed, so the close it could not post then is posted
    // now.
    PostMessageW(window, m_closeMessage, 0, 0);
    return false;
}

void WindowThread::Detach() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = nullptr;
}

bool WindowThread::Answer() {
    std::lock_guard<std::mutex> lock(m_lock);
    const bool answers = WaitingLocked();
    // Set even when false is returned, so every later Answer also returns false.
    m_answered = true;
    return answers;
}

bool WindowThread::Waiting() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return WaitingLocked();
}

bool WindowThread::Shown() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_window && WaitingLocked();
}

bool WindowThread::PostIfShown(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_window && WaitingLocked() && PostMessageW(m_window, message, wParam, lParam);
}

}  // namespace cefimpl::chromium
