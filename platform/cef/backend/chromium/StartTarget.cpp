#include "cef/backend/chromium/StartTarget.h"

#include "cef/backend/chromium/JsonField.h"

namespace cefimpl::chromium {

void StartTarget::Found(const nlohmann::json& targets) {
    m_targetId.clear();
    const nlohmann::json infos =
        targets.is_object() ? targets.value("targetInfos", nlohmann::json()) : nlohmann::json();
    if (!infos.is_array()) return;
    for (const nlohmann::json& info : infos) {
        // A window a page opened belongs to that page, and one somebody
        // attached to (a test's reader) is theirs.
        if (StringField(info, "type") != "page" || StringField(info, "url") != "about:blank" ||
            BoolField(info, "attached") || !StringField(info, "openerId").empty()) {
            continue;
        }
        m_targetId = StringField(info, "targetId");
        if (!m_targetId.empty()) return;
    }
}

std::string StartTarget::Take() {
    std::string id;
    id.swap(m_targetId);
    return id;
}

}  // namespace cefimpl::chromium
