/*
 * Encodes and decodes value lists for the pipe. A list entry becomes a script value, then a tag
 * byte and its data. Reading goes the other way. A count larger than the bytes left, an unknown
 * tag or an undefined value in a process-message list fails the reader. ListAsFields turns the
 * same values into text fields for the record log.
 */
#include "cef/backend/WireValues.h"

#include <cstdio>

namespace cefimpl {
namespace {

using cefimpl::ScriptArg;

void WriteTag(WireWriter& writer, WireValueTag tag) { writer.U8(static_cast<uint8_t>(tag)); }

// Every value takes at least its tag byte, so a count beyond the bytes left
// is a lie.
bool ReadCount(WireReader& reader, uint32_t& count) {
    count = reader.U32();
    // Fails the reader instead of returning false, so later reads on it fail too and the caller's
    // Finish check catches it.
    if (count > reader.Remaining()) reader.Fail();
    return reader.Ok();
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A list entry as the script value it stands for; anything else is null.
ScriptArg ArgAt(CefRefPtr<CefListValue> list, size_t i) {
    // Null, binary, dictionary and list entries all map to null here, so they reach the pipe as
    // null.
    switch (list->GetType(i)) {
        case VTYPE_BOOL:
            return ScriptArg::Bool(list->GetBool(i));
        case VTYPE_INT:
            return ScriptArg::Int(list->GetInt(i));
        case VTYPE_DOUBLE:
            return ScriptArg::Double(list->GetDouble(i));
        case VTYPE_STRING:
            return ScriptArg::String(list->GetString(i).ToString16());
        default:
            return ScriptArg::Null();
    }
}

void WriteValue(WireWriter& writer, const ScriptArg& arg) {
    switch (arg.kind) {
        case ScriptArg::kNull:
            WriteTag(writer, WireValueTag::kNull);
            break;
        case ScriptArg::kBool:
            WriteTag(writer, WireValueTag::kBool);
            writer.Bool(arg.boolValue);
            break;
        case ScriptArg::kInt:
            WriteTag(writer, WireValueTag::kInt);
            writer.I32(arg.intValue);
            break;
        case ScriptArg::kDouble:
            WriteTag(writer, WireValueTag::kDouble);
            writer.F64(arg.doubleValue);
            break;
        case ScriptArg::kString:
            WriteTag(writer, WireValueTag::kString);
            writer.Str(arg.stringValue);
            break;
        // Reached only by kUndefined, which a ScriptArg built from a list never holds.
        default:
            WriteTag(writer, WireValueTag::kUndefined);
            break;
    }
}

ScriptArg ReadValue(WireReader& reader) {
    switch (static_cast<WireValueTag>(reader.U8())) {
        case WireValueTag::kUndefined:
            return ScriptArg();
        case WireValueTag::kNull:
            return ScriptArg::Null();
        case WireValueTag::kBool:
            return ScriptArg::Bool(reader.Bool());
        case WireValueTag::kInt:
            return ScriptArg::Int(reader.I32());
        case WireValueTag::kDouble:
            return ScriptArg::Double(reader.F64());
        case WireValueTag::kString:
            return ScriptArg::String(reader.Str());
        default:
            // An unknown tag fails the whole read; the undefined returned is only a placeholder.
            reader.Fail();
            return ScriptArg();
    }
}

}  // namespace

void WriteList(WireWriter& writer, CefRefPtr<CefListValue> list) {
    // A null list is written as an empty one, count 0.
    size_t size = list ? list->GetSize() : 0;
    writer.U32(static_cast<uint32_t>(size));
    for (size_t i = 0; i < size; ++i) WriteValue(writer, ArgAt(list, i));
}

CefRefPtr<CefListValueImpl> ReadList(WireReader& reader) {
    std::vector<ScriptArg> values = ReadScriptArgs(reader);
    // A failed read yields null instead of a partial list.
    if (!reader.Ok()) return nullptr;
    CefRefPtr<CefListValueImpl> list = new CefListValueImpl();
    list->SetSize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const ScriptArg& value = values[i];
        switch (value.kind) {
            // Null entries are left as SetSize made them.
            case ScriptArg::kNull:
                break;
            case ScriptArg::kBool:
                list->SetBool(i, value.boolValue);
                break;
            case ScriptArg::kInt:
                list->SetInt(i, value.intValue);
                break;
            case ScriptArg::kDouble:
                list->SetDouble(i, value.doubleValue);
                break;
            case ScriptArg::kString:
                list->SetString(i, value.stringValue);
                break;
            default:
                // A list holds no undefined.
                reader.Fail();
                return nullptr;
        }
    }
    return list;
}

void WriteScriptArgs(WireWriter& writer, const std::vector<ScriptArg>& args) {
    writer.U32(static_cast<uint32_t>(args.size()));
    for (const ScriptArg& arg : args) WriteValue(writer, arg);
}

std::vector<ScriptArg> ReadScriptArgs(WireReader& reader) {
    std::vector<ScriptArg> args;
    uint32_t count = 0;
    if (!ReadCount(reader, count)) return args;
    // The loop stops at the first failed value, so the vector may be short; callers must check the
    // reader, as ReadList does.
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) args.push_back(ReadValue(reader));
    return args;
}

std::vector<std::u16string> ListAsFields(CefRefPtr<CefListValue> list) {
    std::vector<std::u16string> fields;
    size_t size = list ? list->GetSize() : 0;
    for (size_t i = 0; i < size; ++i) {
        ScriptArg value = ArgAt(list, i);
        switch (value.kind) {
            case ScriptArg::kBool:
                fields.push_back(value.boolValue ? u"true" : u"false");
                break;
            case ScriptArg::kInt:
                fields.push_back(Ascii(std::to_string(value.intValue)));
                break;
            case ScriptArg::kDouble: {
                char text[32];
                // %.17g prints enough digits to read the same double back: 0.1 becomes
                // "0.10000000000000001".
                snprintf(text, sizeof text, "%.17g", value.doubleValue);
                fields.push_back(Ascii(text));
                break;
            }
            case ScriptArg::kString:
                fields.push_back(value.stringValue);
                break;
            default:
                fields.push_back(u"null");
                break;
        }
    }
    return fields;
}

}  // namespace cefimpl
