#include "cef/backend/chromium/OpenFileDialog.h"

#include "cef/backend/chromium/FileDialogThread.h"

#include <thread>

namespace cefimpl::chromium {
namespace {

// Room for many long names at once.
constexpr size_t kBufferChars = 65536;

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
    std::vector<wchar_t> buffer(kBufferChars, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   OFN_HIDEREADONLY | (multiple ? OFN_ALLOWMULTISELECT : 0);
    const bool chosen = FileDialogThread::Show(GetOpenFileNameW, owner, dialog);
    done(chosen ? ChosenFiles(buffer) : std::vector<std::wstring>());
}

}  // namespace cefimpl::chromium
