// What a panel does when its page is drawn by Chromium into Chromium's own
// window: nothing is decoded or painted here. Ten times a second a thread of
// its own looks where the panel is inside its top-level window, how big it
// is and whether it is shown, and tells the X agent when that changed.
#pragma once

#include "cef/backend/chromium/PanelAgent.h"
#include "cef/backend/chromium/PanelAgentScript.h"
#include "handles/OwnedThread.h"

#include <windows.h>

namespace cefimpl::chromium {

class PanelWindowControl {
public:
    PanelWindowControl(PanelAgent& agent, int key, HWND panel);
    ~PanelWindowControl() { Stop(); }
    PanelWindowControl(const PanelWindowControl&) = delete;
    PanelWindowControl& operator=(const PanelWindowControl&) = delete;

    // Any thread: the page was pressed on; the keyboard goes to it.
    void Focus();
    // Any thread, once: the panel's window goes out of sight for good.
    void Stop();

private:
    static DWORD WINAPI Main(void* self);
    PanelPlacement Look() const;

    PanelAgent& m_agent;
    const int m_key;
    const HWND m_panel;
    UniqueHandle m_stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OwnedThread m_thread;
    bool m_stopped = false;
};

}  // namespace cefimpl::chromium
