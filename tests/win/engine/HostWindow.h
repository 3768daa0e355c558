// The parent of the engine suite's test browsers, as the client's host
// windows are. Engine threads may ask it to run a function on the main
// thread with SendMessageW, as the client's handler reaches its windows.
#pragma once

#include "TestWindow.h"

#include <functional>

class HostWindow : public TestWindow {
public:
    HostWindow();

    // From any thread: runs `work` on the window's thread and returns after it.
    void RunOnOwner(const std::function<void()>& work) const;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
