/*
 * Turns the params of a page's dialog event into a JsDialogRequest captioned with the asking
 * document's origin, and builds the params of the answer. DialogOrigin parses only as far as a
 * caption needs. It cuts scheme, host and port from the text and lowercases scheme and host.
 * Credentials and a default port are dropped.
 */
#include "cef/backend/chromium/JsDialogRequest.h"

#include "cef/backend/chromium/JsonField.h"

#include <algorithm>
#include <cctype>

namespace cefimpl::chromium {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 out of tolower's negative range.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* DefaultPort(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") return "80";
    if (scheme == "https" || scheme == "wss") return "443";
    if (scheme == "ftp") return "21";
    // Other schemes have no default, so an explicit port is always kept for them.
    return "";
}

}  // namespace

std::optional<JsDialogRequest> ParseJsDialogRequest(const nlohmann::json& params) {
    JsDialogRequest request;
    const std::string type = StringField(params, "type");
    if (type == "alert") {
        request.kind = JsDialogRequest::kAlert;
    } else if (type == "confirm") {
        request.kind = JsDialogRequest::kConfirm;
    } else if (type == "prompt") {
        request.kind = JsDialogRequest::kPrompt;
    } else if (type == "beforeunload") {
        request.kind = JsDialogRequest::kBeforeUnload;
    } else {
        // An unknown or missing type gives no request; missing text fields read as empty.
        return std::nullopt;
    }
    request.message = StringField(params, "message");
    request.defaultPrompt = StringField(params, "defaultPrompt");
    request.caption = DialogOrigin(StringField(params, "url"));
    return request;
}

std::string DialogOrigin(const std::string& url) {
    const size_t colon = url.find("://");
    // No "://" (about:blank, data:) or an empty scheme gives no origin.
    if (colon == std::string::npos || colon == 0) return std::string();
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-.") != std::string::npos)
        return std::string();
    const size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(start, end - start);
    // Credentials in the address are never shown as the page's name.
    const size_t at = authority.rfind('@');
    // The last '@' ends the credentials, so a password containing '@' is removed whole.
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return std::string();
    std::string host = authority, port;
    const size_t bracket = authority.rfind(']');
    const size_t portColon = authority.rfind(':');
    // A colon counts as the port's only after any ']'. "[::1]:8080" gives host "[::1]" and port
    // 8080, while "[::1]" alone keeps its colons in the host.
    if (portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (host.empty()) return std::string();
    std::string origin = scheme + "://" + Lower(host);
    if (!port.empty() && port != DefaultPort(scheme)) origin += ":" + port;
    return origin;
}

nlohmann::json DialogAnswerParams(bool accept, const std::optional<std::string>& promptText) {
    nlohmann::json params = {{"accept", accept}};
    // Text offered with a refusal is dropped.
    if (accept && promptText) params["promptText"] = *promptText;
    return params;
}

}  // namespace cefimpl::chromium
