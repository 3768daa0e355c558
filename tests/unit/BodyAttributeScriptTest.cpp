// The body attribute the client set reaches the page as data: whatever its
// name and value hold, the script carries them as string literals and
// nothing of them runs.
#include "cef/backend/chromium/BodyAttributeScript.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using cefimpl::chromium::BodyAttributeScript;

// The literal the script gives `key` ("name" or "value"), read back.
std::string LiteralOf(const std::string& script, const std::string& key) {
    const std::string lead = key + " = ";
    const size_t start = script.find(lead);
    if (start == std::string::npos) return "<missing>";
    // Parsed from its opening quote; a JSON parser stops at the literal's end.
    size_t at = start + lead.size();
    std::string rest = script.substr(at);
    size_t end = 1;
    for (bool escaped = false; end < rest.size(); ++end) {
        if (escaped) {
            escaped = false;
        } else if (rest[end] == '\\') {
            escaped = true;
        } else if (rest[end] == '"') {
            break;
        }
    }
    return nlohmann::json::parse(rest.substr(0, end + 1)).get<std::string>();
}

TEST(BodyAttributeScript, CarriesNameAndValueAsPlainStrings) {
    const struct {
        const char16_t* name;
        const char16_t* value;
        const char* nameText;
        const char* valueText;
    } cases[] = {
        {u"scroll", u"no", "scroll", "no"},
        {u"data-x", u"\"); alert(1); (\"", "data-x", "\"); alert(1); (\""},
        {u"a\\", u"</script>\n", "a\\", "</script>\n"},
        {u"%VALUE%", u"%NAME%", "%VALUE%", "%NAME%"},
        {u"标题", u"灰烬林地", "标题", "灰烬林地"},
        // Half a surrogate pair cannot be UTF-8: it arrives replaced.
        {u"x", u"a\xD800", "x", "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string script = BodyAttributeScript(c.name, c.value);
        SCOPED_TRACE(script.substr(0, 120));
        EXPECT_EQ(LiteralOf(script, "name"), c.nameText);
        EXPECT_EQ(LiteralOf(script, "value"), c.valueText);
    }
}

}  // namespace
