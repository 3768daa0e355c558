// A question or notice put to the player. It belongs to the screen the
// player is on, so that it stays above the windows it is about until it is
// answered (a window stays above its owner) and nothing on that screen can be
// used meanwhile: a dialog the player is answering, else the game window when
// it shows, else the login screen's top window, with the two windows under it
// held as well, since a move of the background would raise them.
#pragma once

#include "afx/Afx.h"

class PlayerQuestion {
public:
    // A message box of `type`; its answer, as MessageBoxW gives it.
    static int Ask(LPCWSTR text, LPCWSTR caption, UINT type);
    // The window a question asked now belongs to; null before any shows.
    static HWND Owner();
};
