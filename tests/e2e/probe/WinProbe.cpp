// Prints the top-level windows of a process, and their children, one JSON
// object a line, so the end-to-end tests can read what a player would see:
// classes, titles, rectangles, styles, visibility, owners and child ids.
//   WinProbe.exe [exe name]   windows of processes with that image name
//                               (all windows without one)
//   WinProbe.exe procs        processes: pid, parent pid, image name
//   WinProbe.exe post <hwnd> <message> <wParam> <lParam>
//                               posts a message, as the taskbar or the system would
//   WinProbe.exe send <hwnd> <message> <wParam> <lParam>
//                               sends a message and prints its result (messages
//                               without pointers only)
//   WinProbe.exe move <hwnd> <x> <y> <width> <height>
//                               places a window, as a player dragging it would end up
//   WinProbe.exe hold <seconds> <x> <y>
//                               shows a small window of its own for that long, so
//                               the keyboard focus can rest on a Wine window that
//                               is not the client's
//   WinProbe.exe show <hwnd> <ShowWindow command>
//                               hides or shows a window, as its owner would
//   WinProbe.exe enable <hwnd> <0|1>
//                               disables or enables a window, as the client would
//   WinProbe.exe focus <thread id>
//                               the thread's focus and active windows, one JSON line
//   WinProbe.exe atom <name>    the reference count of the global atom of that
//                               name, found by deleting it until it is gone
//                               (so it drains the atom: read it once, at the end)
//   WinProbe.exe link <file name>
//                               reads the shell link of that name on the desktop:
//                               target, working directory, description, show command
//   WinProbe.exe cursors <seconds> <x> <y>
//                               a row of five windows with the system's arrow, hand,
//                               I-beam, cross and "no" cursors, for that long
//   WinProbe.exe ime <hwnd> <compose|commit|cancel> [text]
//                               drives the window's input method from inside its
//                               thread (ImeProbe.dll): composes the text, commits or
//                               cancels what is composed; waits until done
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace {
std::string Utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::wstring ImageName(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return L"";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    std::wstring name;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) {
            name = entry.szExeFile;
            break;
        }
    }
    CloseHandle(snapshot);
    size_t slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

void PrintProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        std::printf("{\"pid\": %lu, \"parent\": %lu, \"exe\": %s}\n", entry.th32ProcessID,
                    entry.th32ParentProcessID, Quoted(Utf8(entry.szExeFile)).c_str());
    }
    CloseHandle(snapshot);
}

void Print(HWND window, HWND parent) {
    wchar_t className[256] = {}, title[512] = {};
    GetClassNameW(window, className, 256);
    GetWindowTextW(window, title, 512);
    RECT rect = {}, client = {};
    GetWindowRect(window, &rect);
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(window, &pid);
    std::printf(
        "{\"hwnd\": %llu, \"parent\": %llu, \"owner\": %llu, \"pid\": %lu, \"thread\": %lu, "
        "\"class\": %s, \"title\": %s, \"x\": %ld, \"y\": %ld, \"width\": %ld, \"height\": %ld, "
        "\"client_x\": %ld, \"client_y\": %ld, \"client_width\": %ld, \"client_height\": %ld, "
        "\"style\": %lu, \"exstyle\": %lu, \"visible\": %s, \"iconic\": %s, \"zoomed\": %s, "
        "\"enabled\": %s, \"id\": %d}\n",
        (unsigned long long)(UINT_PTR)window, (unsigned long long)(UINT_PTR)parent,
        (unsigned long long)(UINT_PTR)GetWindow(window, GW_OWNER), pid, thread,
        Quoted(Utf8(className)).c_str(), Quoted(Utf8(title)).c_str(), rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, origin.x, origin.y, client.right,
        client.bottom, (unsigned long)GetWindowLongW(window, GWL_STYLE),
        (unsigned long)GetWindowLongW(window, GWL_EXSTYLE),
        IsWindowVisible(window) ? "true" : "false", IsIconic(window) ? "true" : "false",
        IsZoomed(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
        parent ? GetDlgCtrlID(window) : 0);
}

struct Filter {
    std::wstring exe;
};

BOOL CALLBACK EachChild(HWND window, LPARAM lParam) {
    HWND parent = reinterpret_cast<HWND>(lParam);
    // EnumChildWindows walks every descendant; print each with its direct parent.
    (void)parent;
    Print(window, GetParent(window));
    return TRUE;
}

BOOL CALLBACK EachTopLevel(HWND window, LPARAM lParam) {
    const Filter* filter = reinterpret_cast<const Filter*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!filter->exe.empty() && _wcsicmp(ImageName(pid).c_str(), filter->exe.c_str()) != 0) {
        return TRUE;
    }
    Print(window, nullptr);
    EnumChildWindows(window, EachChild, reinterpret_cast<LPARAM>(window));
    return TRUE;
}
LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER || message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int Hold(int seconds, int x, int y) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HolderProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    windowClass.lpszClassName = L"ProbeHolder";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, L"ProbeHolder", L"probe holder", WS_POPUP | WS_VISIBLE, x, y,
                        120, 60, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    SetTimer(window, 1, static_cast<UINT>(seconds) * 1000, nullptr);
    std::printf("%llu\n", (unsigned long long)(UINT_PTR)window);
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
// A row of 40 x 40 windows from (x, y), each showing one system cursor (the
// arrow, the hand, the I-beam, the cross, the "no" sign: still ones, unlike
// the hourglass) while the pointer is over it, for `seconds`: what those
// cursors look like on this display.
int ShowCursors(int seconds, int x, int y) {
    const LPCWSTR cursors[] = {IDC_ARROW, IDC_HAND, IDC_IBEAM, IDC_CROSS, IDC_NO};
    HWND first = nullptr;
    for (int i = 0; i < 5; ++i) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HolderProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.hCursor = LoadCursorW(nullptr, cursors[i]);
        const std::wstring name = L"ProbeCursor" + std::to_wstring(i);
        windowClass.lpszClassName = name.c_str();
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(WS_EX_TOPMOST, name.c_str(), L"probe cursor",
                                      WS_POPUP | WS_VISIBLE, x + 40 * i, y, 40, 40, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
        if (!window) return 1;
        if (!first) first = window;
    }
    SetTimer(first, 1, static_cast<UINT>(seconds) * 1000, nullptr);
    std::printf("%llu\n", (unsigned long long)(UINT_PTR)first);
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

// Hooks ImeProbe.dll into the window's thread, posts it what to do and
// waits until it is done.
int DriveIme(HWND window, const std::wstring& action, const std::wstring& text) {
    const WPARAM code = action == L"compose"  ? 1
                        : action == L"commit" ? 2
                        : action == L"cancel" ? 3
                                              : 0;
    if (!code) return 2;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll = path;
    dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"ImeProbe.dll";
    HMODULE module = LoadLibraryW(dll.c_str());
    FARPROC exported = module ? GetProcAddress(module, "ImeProbeHook") : nullptr;
    HOOKPROC hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(exported));
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HHOOK installed =
        hook && thread ? SetWindowsHookExW(WH_GETMESSAGE, hook, module, thread) : nullptr;
    if (!installed) return 1;
    // A name of its own each time, so an atom left by an earlier run never
    // reads as done.
    const std::wstring name = text + L"\x1f" + std::to_wstring(GetTickCount64());
    const ATOM atom = GlobalAddAtomW(name.c_str());
    bool done = false;
    if (atom && PostMessageW(window, RegisterWindowMessageW(L"AshgroveImeProbe"), code, atom)) {
        for (int i = 0; i < 200 && !done; ++i) {
            Sleep(50);
            done = GlobalFindAtomW(name.c_str()) == 0;
        }
    }
    UnhookWindowsHookEx(installed);
    std::printf("{\"done\": %s}\n", done ? "true" : "false");
    std::fflush(stdout);
    return done ? 0 : 1;
}

// One JSON line for the desktop's link `name`; {"found": false} when it
// cannot be read.
int PrintDesktopLink(const wchar_t* name) {
    CoInitialize(nullptr);
    wchar_t desktop[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    const std::wstring path = std::wstring(desktop) + L"\\" + name;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {}, directory[MAX_PATH] = {}, description[1024] = {};
    int show = 0;
    bool found =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ));
    if (found) {
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetWorkingDirectory(directory, MAX_PATH);
        link->GetDescription(description, 1024);
        link->GetShowCmd(&show);
    }
    if (file) file->Release();
    if (link) link->Release();
    std::printf(
        "{\"found\": %s, \"path\": %s, \"target\": %s, \"directory\": %s, "
        "\"description\": %s, \"show\": %d}\n",
        found ? "true" : "false", Quoted(Utf8(path.c_str())).c_str(), Quoted(Utf8(target)).c_str(),
        Quoted(Utf8(directory)).c_str(), Quoted(Utf8(description)).c_str(), show);
    std::fflush(stdout);
    return found ? 0 : 1;
}
}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 6 && std::wstring(argv[1]) == L"post") {
        auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
        HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(number(argv[2])));
        BOOL posted = PostMessageW(window, static_cast<UINT>(number(argv[3])),
                                   static_cast<WPARAM>(number(argv[4])),
                                   static_cast<LPARAM>(number(argv[5])));
        return posted ? 0 : 1;
    }
    if (argc == 7 && std::wstring(argv[1]) == L"move") {
        auto number = [](const wchar_t* text) {
            return static_cast<int>(std::wcstol(text, nullptr, 0));
        };
        HWND window =
            reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 0)));
        BOOL moved = SetWindowPos(window, nullptr, number(argv[3]), number(argv[4]),
                                  number(argv[5]), number(argv[6]), SWP_NOZORDER | SWP_NOACTIVATE);
        return moved ? 0 : 1;
    }
    if (argc == 5 && std::wstring(argv[1]) == L"hold") {
        return Hold(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10),
                    std::wcstol(argv[4], nullptr, 10));
    }
    if (argc == 6 && std::wstring(argv[1]) == L"send") {
        auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
        HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(number(argv[2])));
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(
                window, static_cast<UINT>(number(argv[3])), static_cast<WPARAM>(number(argv[4])),
                static_cast<LPARAM>(number(argv[5])), SMTO_ABORTIFHUNG, 5000, &result)) {
            return 1;
        }
        std::printf("%llu\n", (unsigned long long)result);
        return 0;
    }
    if (argc == 4 && std::wstring(argv[1]) == L"show") {
        HWND window =
            reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 0)));
        ShowWindow(window, static_cast<int>(std::wcstol(argv[3], nullptr, 0)));
        return IsWindow(window) ? 0 : 1;
    }
    if (argc == 4 && std::wstring(argv[1]) == L"enable") {
        HWND window =
            reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 0)));
        EnableWindow(window, std::wcstol(argv[3], nullptr, 0) != 0);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"focus") {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 0)), &info)) {
            return 1;
        }
        std::printf("{\"focus\": %llu, \"active\": %llu}\n",
                    (unsigned long long)(UINT_PTR)info.hwndFocus,
                    (unsigned long long)(UINT_PTR)info.hwndActive);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"atom") {
        int references = 0;
        for (ATOM atom; (atom = GlobalFindAtomW(argv[2])) != 0 && references < 100000;) {
            GlobalDeleteAtom(atom);
            ++references;
        }
        std::printf("%d\n", references);
        return 0;
    }
    if (argc == 5 && std::wstring(argv[1]) == L"cursors") {
        return ShowCursors(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10),
                           std::wcstol(argv[4], nullptr, 10));
    }
    if ((argc == 4 || argc == 5) && std::wstring(argv[1]) == L"ime") {
        HWND window =
            reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 0)));
        return DriveIme(window, argv[3], argc == 5 ? argv[4] : L"");
    }
    if (argc == 3 && std::wstring(argv[1]) == L"link") return PrintDesktopLink(argv[2]);
    // The clipboard's text, as the client's pastes and copies meet it.
    if (argc == 2 && std::wstring(argv[1]) == L"clip-get") {
        if (!OpenClipboard(nullptr)) return 1;
        std::string text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = Utf8(chars);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        std::printf("{\"text\": %s}\n", Quoted(text).c_str());
        std::fflush(stdout);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"clip-set") {
        const std::wstring text = argv[2];
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (!data) return 1;
        std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(data);
        // An owner window: emptied by a process without one, the clipboard
        // takes no data.
        HWND owner =
            CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!OpenClipboard(owner)) return 1;
        EmptyClipboard();
        const bool set = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        CloseClipboard();
        return set ? 0 : 1;
    }
    if (argc == 2 && std::wstring(argv[1]) == L"procs") {
        PrintProcesses();
        return 0;
    }
    Filter filter = {argc > 1 ? argv[1] : L""};
    EnumWindows(EachTopLevel, reinterpret_cast<LPARAM>(&filter));
    std::fflush(stdout);
    return 0;
}
