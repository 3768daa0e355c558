// A page behind HTTP authentication on the real browser: the challenge
// reaches the client on the IO thread with who asks and how, and the
// client's answer is what the server gets, or the page stays refused.
#include "ChromiumEngineTest.h"

namespace {

class ChromiumAuthTest : public ChromiumEngineTest {};

TEST_F(ChromiumAuthTest, TheClientsAnswerIsWhatTheServerGets) {
    const struct Case {
        const char* what;
        bool answer;
        const char16_t* user;
        const char16_t* password;
        int status;
        const char* authorization;  // as the portal logs it; null: none came
    } cases[] = {
        {"the handler cancels", false, u"", u"", 401, nullptr},
        {"empty credentials, as the client answers", true, u"", u"", 200, "Basic Og=="},
        {"a name and password", true, u"player", u"s3cret", 200, "Basic cGxheWVyOnMzY3JldA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A portal of its own: a browser keeps credentials that worked for
        // their origin and sends them unasked.
        PortalProcess portal;
        ASSERT_TRUE(portal.Running());
        s_client->Clear();
        s_client->answerAuth = c.answer;
        s_client->authUser = c.user;
        s_client->authPassword = c.password;
        int status = 0;
        ASSERT_TRUE(Load(portal.Url("/members/"), &status));
        EXPECT_EQ(status, c.status);

        ClientEvent asked;
        ASSERT_TRUE(s_client->WaitFor("GetAuthCredentials", &asked));
        EXPECT_EQ(asked.thread, "IO");
        EXPECT_EQ(asked.texts,
                  (std::vector<std::u16string>{u"127.0.0.1", u"Ashgrove members", u"basic"}));
        const int port = std::stoi(portal.Url("").substr(portal.Url("").rfind(':') + 1));
        // A server, for the main frame: its document was challenged.
        EXPECT_EQ(asked.numbers, (std::vector<long long>{0, port, 1}));

        const std::string requests = portal.Requests();
        EXPECT_NE(requests.find("GET /members/ HTTP/1.1 | 401"), std::string::npos) << requests;
        if (c.authorization) {
            EXPECT_NE(requests.find(std::string("GET /members/ HTTP/1.1 | Authorization: ") +
                                    c.authorization + " | 200"),
                      std::string::npos)
                << requests;
        } else {
            EXPECT_EQ(requests.find("Authorization"), std::string::npos) << requests;
        }
        // Asked once: a cancel is not asked again, an answer not repeated.
        EXPECT_EQ(s_client->EventsNamed("GetAuthCredentials").size(), 1u);
    }
}

}  // namespace
