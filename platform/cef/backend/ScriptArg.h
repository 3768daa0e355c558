// A value handed to a page's script function or received from one: the few
// script types the client and the engine pass across processes.
#pragma once

#include <string>

namespace cefimpl {

struct ScriptArg {
    enum Kind { kUndefined, kNull, kBool, kInt, kDouble, kString } kind = kUndefined;
    bool boolValue = false;
    int intValue = 0;
    double doubleValue = 0;
    std::u16string stringValue;

    static ScriptArg String(const std::u16string& text) { return {kString, false, 0, 0, text}; }
    static ScriptArg Int(int value) { return {kInt, false, value, 0, {}}; }
    static ScriptArg Double(double value) { return {kDouble, false, 0, value, {}}; }
    static ScriptArg Bool(bool value) { return {kBool, value, 0, 0, {}}; }
    static ScriptArg Null() { return {kNull, false, 0, 0, {}}; }
};

}  // namespace cefimpl
