/*
 * Keeps the ids of the threads that have a file dialog open in a global set. Show registers its
 * thread for the dialog's lifetime, and CancelAll keeps posting IDCANCEL to those threads' windows
 * every 20 ms until the set empties or 5 seconds pass.
 */
#include "cef/backend/chromium/FileDialogThread.h"

#include "handles/ComScope.h"

#include <objbase.h>

#include <mutex>
#include <set>

namespace cefimpl::chromium {
namespace {

constexpr unsigned kCancelWaitMs = 5000;

std::mutex g_lock;
std::set<DWORD> g_dialogThreads;

BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
    // Posting does not wait on the dialog's thread, so a busy dialog cannot stall the canceller.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

bool FileDialogThread::Show(BOOL(WINAPI* show)(OPENFILENAMEW*), HWND owner, OPENFILENAMEW& dialog) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.insert(GetCurrentThreadId());
    }
    bool chosen;
    {
        // The dialog's folder view is a shell view, which wants a COM apartment.
        ComScope com(COINIT_APARTMENTTHREADED);
        dialog.lStructSize = sizeof dialog;
        // An owner that has since been destroyed is dropped, so the dialog opens unowned.
        dialog.hwndOwner = owner && IsWindow(owner) ? owner : nullptr;
        dialog.lpstrFilter = L"*.*\0*.*\0";
        chosen = show(&dialog) != FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.erase(GetCurrentThreadId());
    }
    return chosen;
}

void FileDialogThread::CancelAll() {
    const ULONGLONG deadline = GetTickCount64() + kCancelWaitMs;
    for (;;) {
        std::set<DWORD> open;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            open = g_dialogThreads;
        }
        // Past the deadline it returns even if some dialogs are still open.
        if (open.empty() || GetTickCount64() > deadline) return;
        for (DWORD thread : open) EnumThreadWindows(thread, CancelWindow, 0);
        Sleep(20);
    }
}

}  // namespace cefimpl::chromium
