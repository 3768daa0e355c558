// A thread its owner starts and waits for. Work on the thread itself may
// drop the owner's last hold, so a wait from the thread is no wait: the
// thread is on its way out and ends by itself.
#pragma once

#include "handles/UniqueHandle.h"

class OwnedThread {
public:
    OwnedThread() = default;
    ~OwnedThread() { Join(); }
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // False when the system makes no thread (or one runs already).
    bool Start(LPTHREAD_START_ROUTINE main, void* param) {
        if (m_thread) return false;
        m_thread.reset(CreateThread(nullptr, 0, main, param, 0, &m_id));
        return static_cast<bool>(m_thread);
    }
    // Waits until the thread has ended, unless called from it.
    void Join() {
        if (!m_thread || IsCurrent()) return;
        WaitForSingleObject(m_thread.get(), INFINITE);
        m_thread.reset();
    }
    bool Started() const { return static_cast<bool>(m_thread); }
    bool IsCurrent() const { return m_thread && GetCurrentThreadId() == m_id; }

private:
    UniqueHandle m_thread;
    DWORD m_id = 0;
};
