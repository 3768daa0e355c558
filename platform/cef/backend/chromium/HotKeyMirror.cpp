/*
 * Catches this program's RegisterHotKey and UnregisterHotKey calls by pointing their import table
 * slots at wrappers, and keeps a map from hot key id to the window, modifiers and key it was
 * registered with. Install finds both slots, saves the real functions and patches the slots on its
 * first success. It then replays every key it knows to the new callback. Each wrapper calls the
 * real function, updates the map under the lock, and reports the change through a copy of the
 * callback. Fire reads the same map to post WM_HOTKEY as the system would. All of this state lives
 * in one static Mirror, guarded by its mutex.
 */
#include "cef/backend/chromium/HotKeyMirror.h"

#include <cstring>
#include <map>
#include <mutex>

namespace cefimpl::chromium {
namespace {

using RegisterFunction = BOOL(WINAPI*)(HWND, int, UINT, UINT);
using UnregisterFunction = BOOL(WINAPI*)(HWND, int);

// What Fire needs to rebuild the system's message: the window to post to, the modifiers as
// registered, and the virtual key.
struct HotKey {
    HWND window;
    UINT modifiers;
    UINT virtualKey;
};

// One lock guards keys and changed. realRegister and realUnregister are written only by the first
// successful Install, before the slots point at the wrappers.
struct Mirror {
    std::mutex lock;
    std::map<int, HotKey> keys;
    HotKeyMirror::Changed changed;
    RegisterFunction realRegister = nullptr;
    UnregisterFunction realUnregister = nullptr;
};

Mirror& TheMirror() {
    static Mirror mirror;
    return mirror;
}

// The real function runs first, outside the lock. The callback runs on a copy after the lock is
// released, so a callback that calls Fire, which takes the same lock, cannot deadlock.
BOOL WINAPI MirroredRegister(HWND window, int id, UINT modifiers, UINT virtualKey) {
    Mirror& mirror = TheMirror();
    const BOOL registered = mirror.realRegister(window, id, modifiers, virtualKey);
    HotKeyMirror::Changed changed;
    {
        std::lock_guard<std::mutex> hold(mirror.lock);
        // A second registration with the same id replaces the entry, window included.
        mirror.keys[id] = {window, modifiers, virtualKey};
        changed = mirror.changed;
    }
    // Mirrored even when Wine refused it: a combination another Windows
    // program holds is not held on the display.
    if (changed) changed(id, modifiers, virtualKey, true);
    return registered;
}

BOOL WINAPI MirroredUnregister(HWND window, int id) {
    Mirror& mirror = TheMirror();
    const BOOL unregistered = mirror.realUnregister(window, id);
    HotKeyMirror::Changed changed;
    {
        std::lock_guard<std::mutex> hold(mirror.lock);
        // An id never recorded, or already removed, gives no callback. Removal goes by id alone,
        // whatever window was passed.
        if (mirror.keys.erase(id) == 0) return unregistered;
        changed = mirror.changed;
    }
    if (changed) changed(id, 0, 0, false);
    return unregistered;
}

// The import table entry of `name` from user32 in this program's image.
void** ImportEntry(const char* name) {
    // Only the main executable's image is searched; imports of other loaded modules are left as
    // they are.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return nullptr;
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name; ++module) {
        if (_stricmp(reinterpret_cast<char*>(base + module->Name), "user32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            // Imports by ordinal have no name to match and are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<char*>(byName->Name), name) == 0)
                return reinterpret_cast<void**>(&addresses->u1.Function);
        }
    }
    return nullptr;
}

bool Replace(void** entry, void* function) {
    DWORD was = 0;
    // Import slots are commonly read-only after loading, so the page is made writable for the one
    // write and its previous protection is put back afterwards.
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was)) return false;
    *entry = function;
    VirtualProtect(entry, sizeof *entry, was, &was);
    return true;
}

}  // namespace

bool HotKeyMirror::Install(Changed changed) {
    Mirror& mirror = TheMirror();
    std::map<int, HotKey> known;
    {
        std::lock_guard<std::mutex> hold(mirror.lock);
        mirror.changed = changed;
        known = mirror.keys;
        // Only the first successful Install patches; later calls only swap the callback and
        // replay.
        if (!mirror.realRegister) {
            void** registerEntry = ImportEntry("RegisterHotKey");
            void** unregisterEntry = ImportEntry("UnregisterHotKey");
            // realRegister stays null here, so a later Install tries again; the new callback is
            // already stored.
            if (!registerEntry || !unregisterEntry) return false;
            // Saved before the slots change, so a wrapper entered right after the patch never
            // calls through null.
            mirror.realRegister = reinterpret_cast<RegisterFunction>(*registerEntry);
            mirror.realUnregister = reinterpret_cast<UnregisterFunction>(*unregisterEntry);
            if (!Replace(registerEntry, reinterpret_cast<void*>(&MirroredRegister)) ||
                !Replace(unregisterEntry, reinterpret_cast<void*>(&MirroredUnregister)))
                return false;
        }
    }
    // Runs outside the lock, from a copy. Keys registered before a later Install reach its new
    // callback; on the first Install the map is still empty.
    for (const auto& [id, key] : known) changed(id, key.modifiers, key.virtualKey, true);
    return true;
}

void HotKeyMirror::Fire(int id) {
    Mirror& mirror = TheMirror();
    std::lock_guard<std::mutex> hold(mirror.lock);
    auto found = mirror.keys.find(id);
    if (found == mirror.keys.end()) return;
    const HotKey& key = found->second;
    // wParam is the id. The low word of lParam holds the modifiers cut to their low four bits, so
    // MOD_NOREPEAT is left out; the high word holds the virtual key.
    PostMessageW(key.window, WM_HOTKEY, static_cast<WPARAM>(id),
                 MAKELPARAM(key.modifiers & 0xf, key.virtualKey));
}

}  // namespace cefimpl::chromium
