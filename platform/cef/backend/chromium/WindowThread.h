// What a page's dialog and its drop-down list have in common: a window that
// lives on a thread of its own, that the page answers through once, and that
// any thread may dismiss (the page closed it, navigated or went away). The
// window's thread attaches its window once made; a dismissal before that
// reaches it then. Whoever answers first wins: a dismissed window answers
// nothing, and a window answers at most once.
#pragma once

#include "handles/OwnedThread.h"

#include <windows.h>

#include <mutex>

namespace cefimpl::chromium {

class WindowThread {
public:
    // `closeMessage` is posted to the window to make it go from its own
    // thread's loop, never from inside a message it is handling.
    explicit WindowThread(UINT closeMessage) : m_closeMessage(closeMessage) {}
    ~WindowThread() { End(); }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    bool Start(LPTHREAD_START_ROUTINE main, void* param) { return m_thread.Start(main, param); }
    bool Started() const { return m_thread.Started(); }
    // Any thread: the window goes without answering.
    void Dismiss();
    // Dismisses and waits for the thread, unless called from it (the answer
    // may drop the last hold on the owner, on the window's thread, which
    // has answered and ends by itself).
    void End();

    // The window's thread: its window exists. False, with the window asked
    // to close, when it was dismissed already.
    bool Attach(HWND window);
    // The window's thread: its window is being destroyed.
    void Detach();
    // The window's thread: true when this is the answer to give (the first,
    // and the window not dismissed); either way nothing answers afterwards.
    bool Answer();

    // Any thread: nothing answered and nothing dismissed yet.
    bool Waiting() const;
    // Any thread: waiting, and the window is up.
    bool Shown() const;
    // Any thread: posts to the window while it is shown; false otherwise.
    bool PostIfShown(UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool WaitingLocked() const { return !m_dismissed && !m_answered; }

    const UINT m_closeMessage;
    mutable std::mutex m_lock;
    HWND m_window = nullptr;
    bool m_dismissed = false;
    bool m_answered = false;
    OwnedThread m_thread;
};

}  // namespace cefimpl::chromium
