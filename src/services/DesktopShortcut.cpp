/*
 * Writes a desktop shortcut to the running program: CreateDesktopShortcut gathers the desktop
 * folder, module path and current directory, and SaveShellLink fills a shell link object and saves
 * it through IPersistFile.
 */
#include "services/DesktopShortcut.h"

#include "handles/ComPtr.h"
#include "handles/ComScope.h"

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

namespace {
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH);
    // A path that fills the whole buffer counts as truncated and yields an empty string.
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring DesktopFolder() {
    wchar_t desktop[MAX_PATH] = {};
    LPITEMIDLIST folder = nullptr;
    bool found = false;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &folder)) && folder) {
        found = SHGetPathFromIDListW(folder, desktop) != FALSE;
        // The item list is freed whether or not the path lookup worked; either failure gives an
        // empty string.
        CoTaskMemFree(folder);
    }
    return found ? desktop : L"";
}

std::wstring CurrentDirectory() {
    wchar_t directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    return directory;
}
}  // namespace

bool SaveShellLink(const std::wstring& linkPath, const std::wstring& target,
                   const std::wstring& workingDirectory, const std::wstring& description) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.outVoid()))) {
        return false;
    }
    // The setters' results are not checked; only creation, the interface query and Save decide the
    // return value.
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingDirectory.c_str());
    link->SetHotkey(0);
    link->SetDescription(description.c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    link->SetArguments(L"");
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid()))) return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

bool CreateDesktopShortcut(const std::wstring& name) {
    ComScope com(COINIT_APARTMENTTHREADED);
    const std::wstring desktop = DesktopFolder();
    // An empty desktop path returns false without writing anything; the name also becomes the
    // link's description.
    return !desktop.empty() &&
           SaveShellLink(desktop + L"\\" + name + L".lnk", ModulePath(), CurrentDirectory(), name);
}
