#include "cef/backend/chromium/JsonField.h"

namespace cefimpl::chromium {

std::string StringField(const nlohmann::json& object, const char* name,
                        const std::string& fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace cefimpl::chromium
