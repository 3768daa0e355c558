/*
 * Shows the Windows Save As dialog on a detached thread, seeded with the proposed path, and hands
 * the chosen path, or an empty one on cancel, to the callback on that thread.
 */
#include "cef/backend/chromium/SaveAsDialog.h"

#include "cef/backend/chromium/FileDialogThread.h"

#include <thread>
#include <vector>

namespace cefimpl::chromium {
namespace {

// Long paths fit; the dialog itself refuses what Windows cannot store.
constexpr size_t kPathChars = 32768;

}  // namespace

void SaveAsDialog::Ask(HWND owner, const std::wstring& proposedPath, Done done) {
    // std::thread keeps its own copies of the arguments, so the caller's path and callback need
    // not outlive the dialog.
    std::thread(&SaveAsDialog::Run, owner, proposedPath, std::move(done)).detach();
}

void SaveAsDialog::Run(HWND owner, std::wstring proposedPath, Done done) {
    std::vector<wchar_t> file(kPathChars, L'\0');
    // At most kPathChars - 1 characters go into the zero-filled buffer, so it always ends in a
    // null; a longer proposal is cut.
    proposedPath.copy(file.data(), kPathChars - 1);
    OPENFILENAMEW dialog = {};
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    const bool chosen = FileDialogThread::Show(GetSaveFileNameW, owner, dialog);
    done(chosen ? std::wstring(file.data()) : std::wstring());
}

}  // namespace cefimpl::chromium
