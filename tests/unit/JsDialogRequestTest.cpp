// A page's dialog as the browser announces it: its kind, texts and caption.
#include "cef/backend/chromium/JsDialogRequest.h"

#include <gtest/gtest.h>

namespace {

using namespace cefimpl::chromium;
using nlohmann::json;

TEST(JsDialogRequest, TheCaptionIsTheAskingPagesOrigin) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1/probe/dialogs?x=1#y", "http://127.0.0.1"},
        {"http://127.0.0.1:80/login", "http://127.0.0.1"},
        {"https://Portal.Example:8443", "https://portal.example:8443"},
        {"https://portal.example:443/a", "https://portal.example"},
        // A name and password in the address are never shown as the page's.
        {"http://user:secret@evil.example/", "http://evil.example"},
        {"http://[::1]:8080/x", "http://[::1]:8080"},
        {"http://[::1]/x", "http://[::1]"},
        // No host: the client's own caption instead.
        {"about:blank", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"file:///C:/game/page.html", ""},
        {"", ""},
        {"://nohost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DialogOrigin(c.url), c.origin);
    }
}

TEST(JsDialogRequest, KindsAndTextsAreReadAsTheTypeTheyMustHave) {
    const struct {
        const char* what;
        json params;
        bool known;
        JsDialogRequest::Kind kind;
        const char* message;
        const char* defaultPrompt;
    } cases[] = {
        {"alert",
         {{"type", "alert"}, {"message", "hi"}, {"url", "http://a/"}},
         true,
         JsDialogRequest::kAlert,
         "hi",
         ""},
        {"confirm",
         {{"type", "confirm"}, {"message", "sure?"}},
         true,
         JsDialogRequest::kConfirm,
         "sure?",
         ""},
        {"prompt with its proposal",
         {{"type", "prompt"}, {"message", "name"}, {"defaultPrompt", "ash"}},
         true,
         JsDialogRequest::kPrompt,
         "name",
         "ash"},
        {"before-unload", {{"type", "beforeunload"}}, true, JsDialogRequest::kBeforeUnload, "", ""},
        {"texts of another type are absent",
         {{"type", "prompt"}, {"message", 7}, {"defaultPrompt", {1, 2}}, {"url", nullptr}},
         true,
         JsDialogRequest::kPrompt,
         "",
         ""},
        {"an unknown kind", {{"type", "print"}}, false, JsDialogRequest::kAlert, "", ""},
        {"a kind that is no text", {{"type", 1}}, false, JsDialogRequest::kAlert, "", ""},
        {"no object at all", json::array({1}), false, JsDialogRequest::kAlert, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto request = ParseJsDialogRequest(c.params);
        ASSERT_EQ(request.has_value(), c.known);
        if (!request) continue;
        EXPECT_EQ(request->kind, c.kind);
        EXPECT_EQ(request->message, c.message);
        EXPECT_EQ(request->defaultPrompt, c.defaultPrompt);
    }
}

TEST(JsDialogRequest, APromptsTextGoesBackOnlyWhenAccepted) {
    EXPECT_EQ(DialogAnswerParams(true, std::string("Ash 7")),
              (json{{"accept", true}, {"promptText", "Ash 7"}}));
    EXPECT_EQ(DialogAnswerParams(false, std::string("Ash 7")), (json{{"accept", false}}));
    EXPECT_EQ(DialogAnswerParams(true, std::nullopt), (json{{"accept", true}}));
}

}  // namespace
