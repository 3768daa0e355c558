#include "cef/backend/chromium/SaveAsDialog.h"

#include <commdlg.h>
#include <objbase.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace cefimpl::chromium {
namespace {

// Long paths fit; the dialog itself refuses what Windows cannot store.
constexpr size_t kPathChars = 32768;
constexpr unsigned kCancelWaitMs = 5000;

std::mutex g_lock;
std::set<DWORD> g_dialogThreads;

BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

void SaveAsDialog::Ask(HWND owner, const std::wstring& proposedPath, Done done) {
    std::thread(&SaveAsDialog::Run, owner, proposedPath, std::move(done)).detach();
}

void SaveAsDialog::Run(HWND owner, std::wstring proposedPath, Done done) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.insert(GetCurrentThreadId());
    }
    // The dialog's folder view is a shell view, which wants a COM apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<wchar_t> file(kPathChars, L'\0');
    proposedPath.copy(file.data(), kPathChars - 1);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner && IsWindow(owner) ? owner : nullptr;
    dialog.lpstrFilter = L"*.*\0*.*\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    const bool chosen = GetSaveFileNameW(&dialog) != FALSE;
    if (SUCCEEDED(com)) CoUninitialize();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.erase(GetCurrentThreadId());
    }
    done(chosen ? std::wstring(file.data()) : std::wstring());
}

void SaveAsDialog::CancelAll() {
    const ULONGLONG deadline = GetTickCount64() + kCancelWaitMs;
    for (;;) {
        std::set<DWORD> open;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            open = g_dialogThreads;
        }
        if (open.empty() || GetTickCount64() > deadline) return;
        for (DWORD thread : open) EnumThreadWindows(thread, CancelWindow, 0);
        Sleep(20);
    }
}

}  // namespace cefimpl::chromium
