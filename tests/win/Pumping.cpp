/*
 * Drains and dispatches the calling thread's messages between checks of a condition, waiting in
 * short slices until the condition holds or the deadline passes.
 */
#include "Pumping.h"

#include <windows.h>

bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() >= deadline) return done();
        // Waits at most 5 ms, waking early on any new input.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(unsigned milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}
