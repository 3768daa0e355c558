// A page's alert, confirm or prompt as a Windows dialog, owned by the
// panel's top-level window and captioned with the asking page's origin.
// It runs its own modal loop on a thread of its own: the page waits for the
// answer, but neither the connection's reader, nor the engine's UI thread,
// nor the windows' thread does, so the other panels go on drawing.
#pragma once

#include "cef/backend/chromium/JsDialogRequest.h"
#include "cef/backend/chromium/WindowThread.h"

#include <functional>
#include <optional>
#include <string>

namespace cefimpl::chromium {

class JsDialogWindow {
public:
    // Called on the dialog's thread once the player has answered; a prompt
    // also gives its text when accepted. Never called after Dismiss.
    using Answer = std::function<void(bool accept, const std::optional<std::string>& text)>;

    // Shows the dialog; `owner` is disabled while it is up, as for any
    // modal dialog.
    JsDialogWindow(HWND owner, JsDialogRequest request, Answer answer);
    // Dismisses the dialog if it is still up and waits for its thread.
    ~JsDialogWindow();
    JsDialogWindow(const JsDialogWindow&) = delete;
    JsDialogWindow& operator=(const JsDialogWindow&) = delete;

    // Any thread: the page no longer waits (it closed the dialog itself,
    // navigated or went away); the dialog goes without answering.
    void Dismiss();
    // Any thread: whether the player has not answered yet.
    bool Open() const;

private:
    static DWORD WINAPI ThreadMain(void* self);
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    void Initialise(HWND dialog);
    void Finish(HWND dialog, bool accept);

    const HWND m_owner;
    const JsDialogRequest m_request;
    const Answer m_answer;
    // What the player chose, once the dialog ends (the dialog's thread only).
    bool m_accepted = false;
    std::optional<std::string> m_text;
    WindowThread m_window;
};

}  // namespace cefimpl::chromium
