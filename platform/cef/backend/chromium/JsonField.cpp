/*
 * Typed readers for the fields of a JSON object. Each returns its fallback when the value is not
 * an object, the name is absent, or the field has another type, so malformed messages never throw
 * from get. Find is the shared lookup; StringField makes the same checks inline.
 */
#include "cef/backend/chromium/JsonField.h"

#include <climits>
#include <cstdint>

namespace cefimpl::chromium {

std::string StringField(const nlohmann::json& object, const char* name,
                        const std::string& fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

namespace {

const nlohmann::json* Find(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

int IntField(const nlohmann::json& object, const char* name, int fallback) {
    const nlohmann::json* field = Find(object, name);
    // A float such as 2.0 is not an integer here and gives the fallback.
    if (!field || !field->is_number_integer()) return fallback;
    // Non-negative integers may be stored as unsigned. Reading those as uint64_t keeps 3000000000
    // from wrapping to a negative int; it gives the fallback instead.
    if (field->is_number_unsigned()) {
        const uint64_t value = field->get<uint64_t>();
        return value <= static_cast<uint64_t>(INT_MAX) ? static_cast<int>(value) : fallback;
    }
    const int64_t value = field->get<int64_t>();
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : fallback;
}

double NumberField(const nlohmann::json& object, const char* name, double fallback) {
    const nlohmann::json* field = Find(object, name);
    // Integers are accepted too and converted to double.
    return field && field->is_number() ? field->get<double>() : fallback;
}

bool BoolField(const nlohmann::json& object, const char* name, bool fallback) {
    const nlohmann::json* field = Find(object, name);
    return field && field->is_boolean() ? field->get<bool>() : fallback;
}

nlohmann::json ObjectField(const nlohmann::json& object, const char* name) {
    const nlohmann::json* field = Find(object, name);
    return field && field->is_object() ? *field : nlohmann::json::object();
}

}  // namespace cefimpl::chromium
