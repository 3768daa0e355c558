/*
 * Turns a DevTools authentication challenge into proxy flag, realm, lower-case scheme, host and
 * port, and builds the parameters that answer it. The origin is split into scheme, host and port
 * by hand. Bracketed IPv6 hosts keep their brackets. A missing, zero or out-of-range port falls
 * back to the scheme's default.
 */
#include "cef/backend/chromium/AuthChallenge.h"

#include "cef/backend/AsciiCase.h"
#include "cef/backend/chromium/JsonField.h"

#include <cctype>

namespace cefimpl::chromium {
namespace {

int DefaultPort(const std::string& scheme) {
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    // Any other scheme, or none, counts as 80.
    return 80;
}

// "http://host:8080", "https://[::1]", "host:3128" (proxies may come bare).
void ReadOrigin(const std::string& origin, AuthChallenge& into) {
    std::string scheme = "http";
    std::string rest = origin;
    const size_t separator = origin.find("://");
    if (separator != std::string::npos) {
        scheme = AsciiLower(origin.substr(0, separator));
        rest = origin.substr(separator + 3);
    }
    // Path, query and fragment are cut off; only the authority is kept.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    size_t portStart = std::string::npos;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        // "[::1]:8443" gives host "[::1]" and a port from after "]:"; a missing ']' keeps the
        // whole rest as the host.
        into.host = rest.substr(0, close == std::string::npos ? rest.size() : close + 1);
        if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':') {
            portStart = close + 2;
        }
    } else {
        const size_t colon = rest.rfind(':');
        // Example: "host:3128" gives host "host" and port 3128; "host" has no colon, so substr
        // keeps all of it and the default port stands.
        into.host = rest.substr(0, colon);
        if (colon != std::string::npos) portStart = colon + 1;
    }
    into.port = DefaultPort(scheme);
    if (portStart == std::string::npos || portStart >= rest.size()) return;
    int port = 0;
    for (size_t i = portStart; i < rest.size(); ++i) {
        // Any non-digit keeps the default port; checking for more than 65535 before each multiply
        // keeps a long digit run from overflowing.
        if (!std::isdigit(static_cast<unsigned char>(rest[i])) || port > 65535) return;
        port = port * 10 + (rest[i] - '0');
    }
    // "host:99999" adds up to 99999 and "host:0" to 0; both keep the default.
    if (port > 0 && port <= 65535) into.port = port;
}

}  // namespace

AuthChallenge ParseAuthChallenge(const nlohmann::json& challenge) {
    AuthChallenge parsed;
    // A non-object yields the defaults: not a proxy, empty host, port 0.
    if (!challenge.is_object()) return parsed;
    // Only the exact value "Proxy" marks a proxy challenge.
    parsed.isProxy = StringField(challenge, "source") == "Proxy";
    parsed.realm = StringField(challenge, "realm");
    parsed.scheme = AsciiLower(StringField(challenge, "scheme"));
    ReadOrigin(StringField(challenge, "origin"), parsed);
    return parsed;
}

nlohmann::json ProvideCredentialsParams(const std::string& requestId, const std::string& username,
                                        const std::string& password) {
    return {{"requestId", requestId},
            {"authChallengeResponse",
             {{"response", "ProvideCredentials"}, {"username", username}, {"password", password}}}};
}

nlohmann::json CancelAuthParams(const std::string& requestId) {
    return {{"requestId", requestId}, {"authChallengeResponse", {{"response", "CancelAuth"}}}};
}

}  // namespace cefimpl::chromium
