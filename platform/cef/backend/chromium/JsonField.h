// Fields of the browser's messages, read as the type they must have. The
// browser's messages are input like any other: a field that is missing or of
// another type gives the fallback instead of an exception.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cefimpl::chromium {

std::string StringField(const nlohmann::json& object, const char* name,
                        const std::string& fallback = std::string());

}  // namespace cefimpl::chromium
