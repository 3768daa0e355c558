// A stand-in for the game window of bench/reparent.py: a top-level window
// with a 26-pixel caption strip and 4-pixel edges around one panel, into
// whose place the script reparents a headful Chromium's X window. It logs
// what reaches it (keys, clicks, activation, its hot key), so the script can
// tell whether input comes back to Wine's windows once the page had it.
//
//   ReparentHost.exe <panel width> <panel height> <log file>
//
// Hot keys: Ctrl+Alt+Z is only logged; Ctrl+Alt+H hides the window for
// eight seconds, as the boss key hides the game window.
//
// First log line: "xwindow <X id of the top-level window> <x> <y> <w> <h>",
// the panel's place inside that X window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kCaption = 26;
constexpr int kEdge = 4;
constexpr int kHotKey = 1;
constexpr int kHideKey = 2;
constexpr UINT_PTR kShowAgain = 1;
constexpr UINT kHiddenMilliseconds = 8000;
FILE* logFile = nullptr;

void Log(const char* format, unsigned long a = 0, unsigned long b = 0) {
    fprintf(logFile, format, a, b);
    fputc('\n', logFile);
    fflush(logFile);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HOTKEY:
            // As the boss key does: the window hides; here it comes back by
            // itself, so the script can see whether the page ran on meanwhile.
            Log("hotkey %lu", static_cast<unsigned long>(wParam));
            if (wParam == kHideKey) {
                ShowWindow(window, SW_HIDE);
                SetTimer(window, kShowAgain, kHiddenMilliseconds, nullptr);
            }
            return 0;
        case WM_TIMER:
            KillTimer(window, kShowAgain);
            ShowWindow(window, SW_SHOW);
            Log("shown");
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Log("key %lu", static_cast<unsigned long>(wParam));
            break;
        case WM_LBUTTONDOWN:
            Log("click %lu %lu", LOWORD(lParam), HIWORD(lParam));
            SetFocus(window);
            return 0;
        case WM_ACTIVATE:
            Log("activate %lu", LOWORD(wParam));
            break;
        case WM_SETFOCUS:
            Log("setfocus");
            break;
        case WM_KILLFOCUS:
            Log("killfocus");
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindows(HINSTANCE instance, int width, int height) {
    WNDCLASSW host = {};
    host.lpfnWndProc = HostProc;
    host.hInstance = instance;
    host.hbrBackground = CreateSolidBrush(RGB(40, 60, 90));
    host.lpszClassName = L"ReparentHost";
    RegisterClassW(&host);
    WNDCLASSW panel = {};
    panel.lpfnWndProc = DefWindowProcW;
    panel.hInstance = instance;
    panel.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    panel.lpszClassName = L"ReparentPanel";
    RegisterClassW(&panel);
    HWND window = CreateWindowExW(0, L"ReparentHost", L"reparent host", WS_POPUP | WS_VISIBLE, 0, 0,
                                  width + 2 * kEdge, height + kCaption + kEdge, nullptr, nullptr,
                                  instance, nullptr);
    CreateWindowExW(0, L"ReparentPanel", L"", WS_CHILD | WS_VISIBLE, kEdge, kCaption, width, height,
                    window, nullptr, instance, nullptr);
    return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 4) return 2;
    int width = atoi(__argv[1]), height = atoi(__argv[2]);
    logFile = fopen(__argv[3], "w");
    if (!logFile) return 2;
    HWND window = MakeWindows(instance, width, height);
    UpdateWindow(window);
    SetForegroundWindow(window);
    RegisterHotKey(window, kHotKey, MOD_CONTROL | MOD_ALT, 'Z');
    RegisterHotKey(window, kHideKey, MOD_CONTROL | MOD_ALT, 'H');
    // Wine sets the property once the window has its X window: after it is shown.
    HANDLE xWindow = GetPropW(window, L"__wine_x11_whole_window");
    fprintf(logFile, "xwindow %lu %d %d %d %d\n",
            static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(xWindow)), kEdge, kCaption,
            width, height);
    fflush(logFile);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    fclose(logFile);
    return 0;
}
