/*
 * Gives the engine tests a visible top-level parent window whose thread can run functions for
 * other threads: RunOnOwner sends a private message carrying a function pointer, and OnMessage
 * calls it.
 */
#include "HostWindow.h"

namespace {

constexpr UINT kRunMessage = WM_APP + 77;

}  // namespace

HostWindow::HostWindow()
    : TestWindow(L"engine test host", 360, 260, WS_OVERLAPPEDWINDOW | WS_VISIBLE) {}

void HostWindow::RunOnOwner(const std::function<void()>& work) const {
    SendMessageW(Handle(), kRunMessage, reinterpret_cast<WPARAM>(&work), 0);
}

bool HostWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != kRunMessage) return false;
    (*reinterpret_cast<const std::function<void()>*>(wParam))();
    result = 0;
    return true;
}
