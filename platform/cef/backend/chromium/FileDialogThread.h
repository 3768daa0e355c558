// The system's file dialogs (Save As for downloads, Open for file inputs)
// each run on a thread of their own: engine threads never wait for the
// player, and the windows' thread is never blocked by the engine. Every
// one still open goes away, as cancelled, at engine shutdown.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace cefimpl::chromium {

class FileDialogThread {
public:
    // On the dialog's own thread: shows `dialog` with `show`
    // (GetOpenFileNameW or GetSaveFileNameW), owned by `owner` while that
    // window exists; true when the player chose.
    static bool Show(BOOL(WINAPI* show)(OPENFILENAMEW*), HWND owner, OPENFILENAMEW& dialog);
    // Any thread: cancels every dialog still open and waits for them to go.
    static void CancelAll();
};

}  // namespace cefimpl::chromium
