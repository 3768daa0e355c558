// A top-level window of the test's main thread, standing in for the
// client's host windows as the parent of test browsers. A subclass answers
// the messages it knows; the system answers the rest.
#pragma once

#include <windows.h>

class TestWindow {
public:
    TestWindow(const wchar_t* title, int width, int height, DWORD style);
    virtual ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_window; }

protected:
    // True when the message was answered (with `result`).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
};
