// What a page tells the backend through the one binding every frame of a
// page has: a popup it asked for, where the keyboard focus went, a call of a
// function the client made callable, the cursor the pointer is over, a
// drop-down list to show, and a press of the pointer on the page.
// The page side is the script the backend puts into every new document
// (PageScript); each signal is one JSON text.
#pragma once

#include "cef/backend/ScriptArg.h"
#include "cef/backend/chromium/SelectRequest.h"

#include <optional>
#include <string>
#include <vector>

namespace cefimpl::chromium {

// The name of the binding, on every frame's global object.
extern const char kSignalBinding[];

// One argument of a call, as the page passed it: the same values the
// engine hands a function of the render side.
using SignalValue = ScriptArg;

struct PageSignal {
    enum Kind { kPopup, kFocus, kCall, kCursor, kSelect, kPress } kind = kPopup;
    // kPopup: the address (resolved against the page) and the frame name;
    // `window` when Chromium opened the window (empty) and the page holds it.
    std::u16string url;
    std::u16string frameName;
    bool window = false;
    // kFocus: whether an element other than the body has the focus, and its
    // title attribute.
    bool element = false;
    bool hasTitle = false;
    std::u16string title;
    // kCall: the function and its arguments.
    std::u16string function;
    std::vector<SignalValue> args;
    // kCursor: the CSS cursor the pointer is over now.
    std::string cursor;
    // kPress: a pointer went down on the page (no fields).
    // kSelect: the drop-down list to show.
    std::optional<SelectRequest> select;
};

// Nothing for a payload that is not one of the signals above: a page may
// call the binding itself, with anything.
std::optional<PageSignal> ParsePageSignal(const std::string& payload);

// The script every new document runs before its own: window.open and links
// with a target become popup signals, focus changes become focus signals.
std::string PageScript();

// The script that makes `names` callable in a document; each call becomes
// a call signal.
std::string FunctionsScript(const std::vector<std::u16string>& names);

}  // namespace cefimpl::chromium
