#include "cef/backend/chromium/OpenFileDialog.h"

#include <commdlg.h>
#include <objbase.h>

#include <mutex>
#include <set>
#include <thread>

namespace cefimpl::chromium {
namespace {

// Room for many long names at once.
constexpr size_t kBufferChars = 65536;
constexpr unsigned kCancelWaitMs = 5000;

std::mutex g_lock;
std::set<DWORD> g_dialogThreads;

BOOL CALLBACK CancelWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// One file: its full path. Several: the folder, then each name, each ended
// by a NUL, the list by a second one.
std::vector<std::wstring> ChosenFiles(const std::vector<wchar_t>& buffer) {
    std::vector<std::wstring> parts;
    for (size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
        std::wstring part(&buffer[at]);
        at += part.size() + 1;
        parts.push_back(std::move(part));
    }
    if (parts.size() <= 1) return parts;
    std::wstring folder = parts.front();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> files;
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

}  // namespace

void OpenFileDialog::Ask(HWND owner, bool multiple, Done done) {
    std::thread(&OpenFileDialog::Run, owner, multiple, std::move(done)).detach();
}

void OpenFileDialog::Run(HWND owner, bool multiple, Done done) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.insert(GetCurrentThreadId());
    }
    // The dialog's folder view is a shell view, which wants a COM apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<wchar_t> buffer(kBufferChars, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner && IsWindow(owner) ? owner : nullptr;
    dialog.lpstrFilter = L"*.*\0*.*\0";
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   OFN_HIDEREADONLY | (multiple ? OFN_ALLOWMULTISELECT : 0);
    const bool chosen = GetOpenFileNameW(&dialog) != FALSE;
    if (SUCCEEDED(com)) CoUninitialize();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_dialogThreads.erase(GetCurrentThreadId());
    }
    done(chosen ? ChosenFiles(buffer) : std::vector<std::wstring>());
}

void OpenFileDialog::CancelAll() {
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
