// What a Fetch.authRequired event asks, in the terms the client's
// GetAuthCredentials takes: proxy or server, the host and port that ask,
// the realm and the scheme.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cefimpl::chromium {

struct AuthChallenge {
    bool isProxy = false;
    std::string host;
    int port = 0;
    std::string realm;
    std::string scheme;  // lower case, as "basic" or "digest"
};

// From the event's authChallenge object; an origin without a port has its
// scheme's default one.
AuthChallenge ParseAuthChallenge(const nlohmann::json& challenge);

// The Fetch.continueWithAuth parameters that answer the paused request:
// with the credentials, or cancelling the challenge.
nlohmann::json ProvideCredentialsParams(const std::string& requestId, const std::string& username,
                                        const std::string& password);
nlohmann::json CancelAuthParams(const std::string& requestId);

}  // namespace cefimpl::chromium
