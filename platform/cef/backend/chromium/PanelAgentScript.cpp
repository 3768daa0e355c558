#include "cef/backend/chromium/PanelAgentScript.h"

namespace cefimpl::chromium {

const char16_t* PanelAgentLauncherScript() {
    // Clients on one cache folder share the agents' folder; each start's
    // own goes once its agent runs, or gives up waiting for its client.
    return u"p=$1; d=$1/$2; shift 2; umask 077; mkdir -p \"$p\" || exit 1; "
           u"mkdir \"$d\" && mkfifo \"$d/to-agent\" \"$d/from-agent\" || exit 1; "
           u"exec \"$1\" -c \"$2\" \"$d\"";
}

// Xlib through ctypes. Windows are found among the root's children by
// their class ("chromium" in any case) and by size or title; a panel's
// window is reparented into the panel's top-level X window, or into a
// window of the agent's that is never mapped (held out of sight, still
// mapped itself, so that Chromium keeps its page running as it does for a
// top-level window Wine unmapped). The state asked for is set again
// whenever the display reports a change of ours or Chromium's windows.
const char16_t* PanelAgentScript() {
    return
#include "PanelAgentPython.inc"
        ;
}

std::vector<std::u16string> PanelAgentArguments(const std::u16string& agentsFolder,
                                                const std::u16string& startName,
                                                const std::u16string& python) {
    return {u"-c",  PanelAgentLauncherScript(), u"sh", agentsFolder, startName,
            python, PanelAgentScript()};
}

// ---- Commands --------------------------------------------------------------------------

bool PanelPlacement::operator==(const PanelPlacement& other) const {
    return shown == other.shown && parent == other.parent && x == other.x && y == other.y &&
           width == other.width && height == other.height;
}

std::string ExpectCommand(int key, int width, int height) {
    return "expect " + std::to_string(key) + " " + std::to_string(width) + " " +
           std::to_string(height) + "\n";
}

std::string HideTitledCommand(const std::string& title) {
    std::string line = "hide-titled " + title;
    // One line, whatever the title holds.
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line + "\n";
}

std::string PlaceCommand(int key, const PanelPlacement& placement) {
    return "place " + std::to_string(key) + " " + (placement.shown ? "1 " : "0 ") +
           std::to_string(placement.parent) + " " + std::to_string(placement.x) + " " +
           std::to_string(placement.y) + " " + std::to_string(placement.width) + " " +
           std::to_string(placement.height) + "\n";
}

std::string FocusCommand(int key) { return "focus " + std::to_string(key) + "\n"; }

std::string ForgetCommand(int key) { return "forget " + std::to_string(key) + "\n"; }

unsigned long KeysymOf(unsigned virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 'a';
    if (virtualKey >= '0' && virtualKey <= '9') return virtualKey;
    constexpr unsigned kF1 = 0x70, kF24 = 0x87;
    constexpr unsigned long kXF1 = 0xffbe;
    if (virtualKey >= kF1 && virtualKey <= kF24) return kXF1 + (virtualKey - kF1);
    switch (virtualKey) {
        case 0x20:
            return 0x20;  // space
        case 0x0D:
            return 0xff0d;  // Return
        case 0x1B:
            return 0xff1b;  // Escape
        case 0x09:
            return 0xff09;  // Tab
        case 0x08:
            return 0xff08;  // BackSpace
        case 0x2E:
            return 0xffff;  // Delete
        case 0x2D:
            return 0xff63;  // Insert
        case 0x24:
            return 0xff50;  // Home
        case 0x23:
            return 0xff57;  // End
        case 0x21:
            return 0xff55;  // Prior
        case 0x22:
            return 0xff56;  // Next
        case 0x25:
            return 0xff51;  // Left
        case 0x26:
            return 0xff52;  // Up
        case 0x27:
            return 0xff53;  // Right
        case 0x28:
            return 0xff54;  // Down
        case 0xC0:
            return 0x60;  // grave (US layout)
        default:
            return 0;
    }
}

unsigned XModifiersOf(unsigned modifiers) {
    constexpr unsigned kAlt = 1, kControl = 2, kShift = 4, kWin = 8;
    constexpr unsigned kShiftMask = 1, kControlMask = 4, kMod1Mask = 8, kMod4Mask = 0x40;
    return (modifiers & kAlt ? kMod1Mask : 0) | (modifiers & kControl ? kControlMask : 0) |
           (modifiers & kShift ? kShiftMask : 0) | (modifiers & kWin ? kMod4Mask : 0);
}

std::string GrabCommand(int id, unsigned modifiers, unsigned virtualKey) {
    const unsigned long keysym = KeysymOf(virtualKey);
    if (!keysym) return std::string();
    return "grab " + std::to_string(id) + " " + std::to_string(XModifiersOf(modifiers)) + " " +
           std::to_string(keysym) + "\n";
}

std::string UngrabCommand(int id) { return "ungrab " + std::to_string(id) + "\n"; }

PanelPlacement PlacementOf(const ScreenRect& topWindow, int panelLeft, int panelTop, int width,
                           int height, bool visible, unsigned long parent) {
    PanelPlacement placement;
    placement.parent = parent;
    placement.x = panelLeft - topWindow.left;
    placement.y = panelTop - topWindow.top;
    placement.width = width;
    placement.height = height;
    placement.shown = visible && parent != 0 && width > 0 && height > 0;
    return placement;
}

}  // namespace cefimpl::chromium
