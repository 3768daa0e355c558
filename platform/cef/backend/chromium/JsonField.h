// Fields of the browser's messages, read as the type they must have. The
// browser's messages are input like any other: a field that is missing or of
// another type gives the fallback instead of an exception.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cefimpl::chromium {

std::string StringField(const nlohmann::json& object, const char* name,
                        const std::string& fallback = std::string());
// Whole numbers only, within an int's range.
int IntField(const nlohmann::json& object, const char* name, int fallback = 0);
// Any number, as a double.
double NumberField(const nlohmann::json& object, const char* name, double fallback = 0);
bool BoolField(const nlohmann::json& object, const char* name, bool fallback = false);
// An object, or an empty one.
nlohmann::json ObjectField(const nlohmann::json& object, const char* name);

}  // namespace cefimpl::chromium
