// Fetch.authRequired challenges in the client's terms, and the answers
// that continue the paused request.
#include "cef/backend/chromium/AuthChallenge.h"

#include <gtest/gtest.h>

namespace {

using namespace cefimpl::chromium;
using nlohmann::json;

TEST(AuthChallenge, ReadsWhoAsksAndHow) {
    // A challenge that is not an object gives port 0, but an object without an origin still gets
    // port 80.
    const struct Case {
        json challenge;
        bool isProxy;
        const char* host;
        int port;
        const char* realm;
        const char* scheme;
    } cases[] = {
        {{{"source", "Server"},
          {"origin", "http://127.0.0.1"},
          {"scheme", "basic"},
          {"realm", "Ashgrove"}},
         false,
         "127.0.0.1",
         80,
         "Ashgrove",
         "basic"},
        {{{"source", "Server"},
          {"origin", "https://portal.test:8443"},
          {"scheme", "Digest"},
          {"realm", ""}},
         false,
         "portal.test",
         8443,
         "",
         "digest"},
        {{{"source", "Server"}, {"origin", "https://portal.test"}, {"scheme", "basic"}},
         false,
         "portal.test",
         443,
         "",
         "basic"},
        {{{"source", "Proxy"}, {"origin", "proxy.test:3128"}, {"scheme", "basic"}},
         true,
         "proxy.test",
         3128,
         "",
         "basic"},
        {{{"source", "Server"}, {"origin", "http://[::1]:8080"}, {"scheme", "basic"}},
         false,
         "[::1]",
         8080,
         "",
         "basic"},
        {{{"source", "Server"}, {"origin", "http://[::1]"}, {"scheme", "basic"}},
         false,
         "[::1]",
         80,
         "",
         "basic"},
        // A port that is no port is the scheme's own.
        {{{"source", "Server"}, {"origin", "http://h.test:99999"}}, false, "h.test", 80, "", ""},
        {{{"source", "Server"}, {"origin", "http://h.test:8x"}}, false, "h.test", 80, "", ""},
        {json::object(), false, "", 80, "", ""},
        {json(), false, "", 0, "", ""},
        // Fields of another type read as absent: the browser's word is input.
        {{{"source", 1}, {"origin", "http://h.test"}, {"scheme", "basic"}},
         false,
         "h.test",
         80,
         "",
         "basic"},
        {{{"source", "Server"}, {"origin", json::array({"http://h.test"})}, {"realm", nullptr}},
         false,
         "",
         80,
         "",
         ""},
        {{{"source", "Proxy"}, {"origin", "p.test:3128"}, {"scheme", {{"x", 1}}}, {"realm", 7}},
         true,
         "p.test",
         3128,
         "",
         ""},
    };
    for (const Case& c : cases) {
        // The dumped challenge labels any failure, since every case runs through the same
        // assertions.
        SCOPED_TRACE(c.challenge.dump());
        const AuthChallenge parsed = ParseAuthChallenge(c.challenge);
        // Only the string "Proxy" in source marks a proxy, so the numeric source 1 reads as a
        // server.
        EXPECT_EQ(parsed.isProxy, c.isProxy);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.realm, c.realm);
        EXPECT_EQ(parsed.scheme, c.scheme);
    }
}

// Each answer is compared as parsed JSON, so key order and whitespace in the expected text do not
// matter.
TEST(AuthChallenge, AnswersProvideOrCancel) {
    // Empty credentials are still sent as empty strings, not left out.
    EXPECT_EQ(ProvideCredentialsParams("7.1", "", ""),
              json::parse(R"({"requestId":"7.1","authChallengeResponse":{
                  "response":"ProvideCredentials","username":"","password":""}})"));
    // The raw literal's \" parses to a quote, so the expected password is p"w. The non-ASCII
    // username must also come through unchanged.
    EXPECT_EQ(ProvideCredentialsParams("7.2", "玩家", "p\"w"),
              json::parse(R"({"requestId":"7.2","authChallengeResponse":{
                  "response":"ProvideCredentials","username":"玩家","password":"p\"w"}})"));
    // A cancel carries only the response kind, with no username or password keys.
    EXPECT_EQ(CancelAuthParams("7.3"), json::parse(R"({"requestId":"7.3","authChallengeResponse":{
                  "response":"CancelAuth"}})"));
}

}  // namespace
