// A dialog a page opened (Page.javascriptDialogOpening): which kind, what it
// says, what a prompt proposes, and the caption a browser puts over it, the
// origin of the document that asked, so that a player can tell a page's
// question from the client's own.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace cefimpl::chromium {

struct JsDialogRequest {
    enum Kind { kAlert, kConfirm, kPrompt, kBeforeUnload };
    Kind kind = kAlert;
    std::string message;
    std::string defaultPrompt;
    std::string caption;
};

// Null for a kind no page can open; a field of another type reads as absent.
std::optional<JsDialogRequest> ParseJsDialogRequest(const nlohmann::json& params);

// "scheme://host[:port]" of an address with a host, the port only when it
// is not the scheme's default; for one without a host (about:, data:), the
// empty string: the dialog then has the client's own caption.
std::string DialogOrigin(const std::string& url);

// The Page.handleJavaScriptDialog parameters of an answer; a prompt's text
// only when it was accepted.
nlohmann::json DialogAnswerParams(bool accept, const std::optional<std::string>& promptText);

}  // namespace cefimpl::chromium
