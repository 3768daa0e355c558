// Loaded into the client by WinProbe's `ime` command, as a message hook on
// the thread of the window it names: there it drives the input method of
// that window as a player's typing would, so the window gets the system's
// own IME messages (Wine has no input method of its own on a bare X server).
// The command posts the window a message of its own: wParam says what to do,
// lParam is a global atom whose name is the text (up to a \x1f mark); the
// atom is deleted once done, which is how the command knows.
#include <windows.h>
#include <imm.h>

namespace {

enum Action : WPARAM { kCompose = 1, kCommit = 2, kCancel = 3 };

void Drive(HWND window, WPARAM action, ATOM atom) {
    wchar_t text[256] = {};
    UINT length = GlobalGetAtomNameW(atom, text, 256);
    // The name ends in a mark and a serial that make it unique.
    for (UINT i = 0; i < length; ++i) {
        if (text[i] == L'\x1f') length = i;
    }
    HIMC context = ImmGetContext(window);
    if (context) {
        ImmSetOpenStatus(context, TRUE);
        if (action == kCompose)
            ImmSetCompositionStringW(context, SCS_SETSTR, text, length * sizeof(wchar_t), nullptr,
                                     0);
        else
            ImmNotifyIME(context, NI_COMPOSITIONSTR, action == kCommit ? CPS_COMPLETE : CPS_CANCEL,
                         0);
        ImmReleaseContext(window, context);
    }
    GlobalDeleteAtom(atom);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ImeProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT drive = RegisterWindowMessageW(L"AshgroveImeProbe");
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg && msg->message == drive) {
        Drive(msg->hwnd, msg->wParam, static_cast<ATOM>(msg->lParam));
        msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
