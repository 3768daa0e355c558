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

    static ScriptArg String(const std::u16string& text) {
        ScriptArg arg;
        arg.kind = kString;
        arg.stringValue = text;
        return arg;
    }
    static ScriptArg Int(int value) {
        ScriptArg arg;
        arg.kind = kInt;
        arg.intValue = value;
        return arg;
    }
    static ScriptArg Double(double value) {
        ScriptArg arg;
        arg.kind = kDouble;
        arg.doubleValue = value;
        return arg;
    }
    static ScriptArg Bool(bool value) {
        ScriptArg arg;
        arg.kind = kBool;
        arg.boolValue = value;
        return arg;
    }
    static ScriptArg Null() {
        ScriptArg arg;
        arg.kind = kNull;
        return arg;
    }
};

}  // namespace cefimpl
