/*
 * Helpers shared by the engine tests: opening a child browser and waiting until it is usable,
 * converting UTF-8 to UTF-16 through CefString, reading a file whole, and deleting a folder tree
 * by hand.
 */
#include "EngineTestSupport.h"

#include <windows.h>

#include <fstream>
#include <sstream>

CefRefPtr<CefBrowser> OpenBrowser(CefRefPtr<TestClient> client, HWND parent, const CefString& url) {
    CefWindowInfo info;
    info.SetAsChild(parent, RECT{0, 0, 320, 200});
    CefBrowserSettings settings;
    if (!CefBrowserHost::CreateBrowser(info, client.get(), url, settings, nullptr)) return nullptr;
    ClientEvent created;
    // Only a creation that is not a popup counts, and its event carries the browser that is handed
    // back.
    if (!client->WaitFor("OnAfterCreated", &created,
                         [](const ClientEvent& e) { return !e.isPopup; })) {
        return nullptr;
    }
    // With an empty url no page runs, so no script context is awaited.
    if (!url.empty() && !client->WaitForContext(u"")) return nullptr;
    return created.browser;
}

std::u16string U16(const std::string& utf8) { return CefString(utf8).ToString16(); }

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // A read-only file would refuse deletion, so its attributes are reset first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveDirectoryW(path.c_str());  // the link, never what it points at
            } else {
                // A real subfolder is emptied recursively so the final RemoveDirectoryW can take
                // it.
                RemoveTree(path);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // This fails without notice if anything inside could not be deleted, which leaves the folder
    // in place.
    RemoveDirectoryW(folder.c_str());
}
