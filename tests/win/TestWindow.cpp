/*
 * Registers one window class whose procedure is the system default, creates a window of it, then
 * points its user data at the object and swaps in a static procedure that forwards each message to
 * the virtual OnMessage, falling back to the default answer. Destruction clears the user data
 * first, so messages sent during DestroyWindow never reach the object.
 */
#include "TestWindow.h"

namespace {

const wchar_t kClass[] = L"AshgroveTestWindow";

bool RegisterOnce() {
    // The class is registered on the first call only, and a failure is remembered, so every later
    // constructor returns early and leaves the handle null.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

TestWindow::TestWindow(const wchar_t* title, int width, int height, DWORD style) {
    if (!RegisterOnce()) return;
    m_window = CreateWindowExW(0, kClass, title, style, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // Only now, so that no message reaches a subclass before it exists.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestWindow::WindowProc));
}

TestWindow::~TestWindow() {
    if (!m_window) return;
    // The subclass is gone already: the last messages get the default answer.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

LRESULT CALLBACK TestWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->OnMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}
