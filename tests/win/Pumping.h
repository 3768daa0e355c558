// Waiting in a test's main thread, which owns the browsers' parent windows:
// engine threads reach it by SendMessageW, so every wait pumps.
#pragma once

#include <functional>

// Pumps messages until `done` holds or the time is up; the last `done`.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 10000);
// Pumps messages for a while (to see that something does not happen).
void PumpFor(unsigned milliseconds);
