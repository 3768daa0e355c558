// The program's hot keys (RegisterHotKey), mirrored for a display where a
// window outside Wine may have the keyboard: Wine sees no key then, and no
// hot key fires. Once installed, every hot key the program registers or
// unregisters is also told to `changed` (the X agent grabs it on the
// display), and Fire posts a hot key's WM_HOTKEY to its window as the
// system would have.
//
// The program's calls are caught in its own import table: the program and
// the engine are one module, which imports RegisterHotKey from user32 once.
#pragma once

#include <windows.h>

#include <functional>

namespace cefimpl::chromium {

class HotKeyMirror {
public:
    using Changed = std::function<void(int id, UINT modifiers, UINT virtualKey, bool registered)>;
    // Once per process; later calls replace `changed`. False when the
    // import table holds no such calls to catch.
    static bool Install(Changed changed);
    // Any thread: hot key `id` was pressed where Wine could not see it.
    static void Fire(int id);
};

}  // namespace cefimpl::chromium
