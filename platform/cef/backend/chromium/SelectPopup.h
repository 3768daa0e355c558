// An open drop-down list of a page, as a Windows list under its element,
// owned by the panel's top-level window. It runs on a thread of its own, as
// the page's dialogs do, so neither the engine's UI thread nor the windows'
// thread waits on it. Like a combo box's list it never takes the keyboard:
// the panel keeps it and hands the list its keys (arrows, Enter, Escape).
// The pointer picks as it hovers and a click chooses.
#pragma once

#include "cef/backend/chromium/SelectRequest.h"
#include "cef/backend/chromium/WindowThread.h"

#include <windows.h>

#include <functional>

namespace cefimpl::chromium {

class SelectPopup {
public:
    // Called once on the list's thread with the option chosen, never for a
    // list closed unchosen or dismissed.
    using Chosen = std::function<void(int index)>;

    SelectPopup(HWND panel, SelectRequest request, Chosen chosen);
    // Dismisses the list if it is still up and waits for its thread.
    ~SelectPopup();
    SelectPopup(const SelectPopup&) = delete;
    SelectPopup& operator=(const SelectPopup&) = delete;

    // Any thread: the list goes without a choice.
    void Dismiss();
    // Any thread: whether the list is up and nothing chosen yet.
    bool Open() const;
    // Any thread: a key pressed in the panel while the list is up; true when
    // the list takes it (it moves in the list, chooses or closes it).
    bool TakeKey(WPARAM key, bool alt);

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    HWND Create();
    LRESULT Handle(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    // The list's thread: the list closes, with `index` chosen unless -1
    // (or unless it was dismissed meanwhile).
    void Finish(HWND list, int index);

    const HWND m_panel;
    const SelectRequest m_request;
    const Chosen m_chosen;
    WNDPROC m_listProc = nullptr;
    HFONT m_font = nullptr;
    WindowThread m_window;
};

}  // namespace cefimpl::chromium
