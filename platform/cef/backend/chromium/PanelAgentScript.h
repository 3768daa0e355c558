// The X agent that puts Chromium's own windows into the panels, when a
// panel shows its page in Chromium's window rather than as screencast
// pictures. Wine gives a Windows program no X calls of its own, so a short
// Python 3 script speaks Xlib (libX11 through ctypes) beside the browser
// and takes line commands from the client over a FIFO.
//
// It is started through /bin/sh running PanelAgentLauncherScript with the
// arguments "sh", the folder of the agents, a name for this start's folder
// in it, the Python interpreter and PanelAgentScript. The launcher makes
// its folder with two FIFOs ("to-agent", "from-agent"), private to the
// user, and becomes the agent, which removes the folder once it runs (or
// gives up on a client that never opened its ends, after 30 s).
// The agent opens them (which waits for the client to open them read-write),
// writes "ready" or "unable <why>" and a line feed, waits for "go" and a
// line feed (the client holds its one-way ends by then), removes the folder
// and serves commands until the client's end closes: the agent ends with
// the client, however the client ends.
#pragma once

#include <string>
#include <vector>

namespace cefimpl::chromium {

const char16_t* PanelAgentLauncherScript();
const char16_t* PanelAgentScript();

// The launcher's arguments: sh's own, then the script's.
std::vector<std::u16string> PanelAgentArguments(const std::u16string& agentsFolder,
                                                const std::u16string& startName,
                                                const std::u16string& python);

// What the agent writes once its FIFOs are open and it can or cannot work.
constexpr char kPanelAgentReady[] = "ready";
constexpr char kPanelAgentUnable[] = "unable";
constexpr char kPanelAgentGo[] = "go\n";
// The folder of every start's own: a prefix they share.
constexpr char16_t kPanelAgentFolderPrefix[] = u"agent-";

// ---- Commands (one line each) ----------------------------------------------------

// The next Chromium window of `width` x `height` that appears on the
// display belongs to panel `key`; it is held out of sight until placed.
std::string ExpectCommand(int key, int width, int height);
// Chromium windows whose title holds `title` are held out of sight (the
// application window the browser opens panels from).
std::string HideTitledCommand(const std::string& title);
// Panel `key`'s window goes into the X window `parent` at (x, y) with the
// given size; a hidden panel's is held out of sight, mapped, so that its
// page runs on as it does in a hidden top-level window.
struct PanelPlacement {
    bool shown = false;
    unsigned long parent = 0;  // the X window of the panel's top-level window
    int x = 0, y = 0;          // the panel's place inside it
    int width = 0, height = 0;
    bool operator==(const PanelPlacement& other) const;
    bool operator!=(const PanelPlacement& other) const { return !(*this == other); }
};
std::string PlaceCommand(int key, const PanelPlacement& placement);
// The keyboard goes to panel `key`'s page (the player pressed on it).
std::string FocusCommand(int key);
// Panel `key` has gone; its window, if Chromium keeps it, goes out of sight.
std::string ForgetCommand(int key);
// A hot key of the program (RegisterHotKey's id, modifiers and virtual
// key) is also grabbed on the display, so that it works while Chromium's
// window has the keyboard, which Wine then never sees; the agent answers
// "hotkey <id>" when it is pressed. Empty for a key the agent cannot name.
std::string GrabCommand(int id, unsigned modifiers, unsigned virtualKey);
std::string UngrabCommand(int id);
// The X keysym of a virtual key (0: none known), and the X modifier mask
// of RegisterHotKey's modifiers.
unsigned long KeysymOf(unsigned virtualKey);
unsigned XModifiersOf(unsigned modifiers);

// A panel's placement from Win32 rectangles, all in screen coordinates:
// `topWindow` is the top-level window's rectangle, which its X window
// covers; `panelOrigin` the panel's client origin. A panel without an X
// window to go into, or without area, counts as hidden.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PanelPlacement PlacementOf(const ScreenRect& topWindow, int panelLeft, int panelTop, int width,
                           int height, bool visible, unsigned long parent);

}  // namespace cefimpl::chromium
