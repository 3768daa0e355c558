#include "cef/backend/chromium/BodyAttributeScript.h"

#include "cef/backend/Utf8Codec.h"

#include <nlohmann/json.hpp>

namespace cefimpl::chromium {
namespace {

// A script string literal; what UTF-8 cannot carry (half a surrogate pair)
// becomes U+FFFD.
std::string Literal(const std::u16string& text) {
    return nlohmann::json(ToUtf8(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The style lives in a sheet adopted by the document, not in an element of
// it: the page's own scripts rewriting its head or its body keep it.
constexpr char kScript[] = R"JS((() => {
  const name = %NAME%, value = %VALUE%;
  const noScroll = () => {
    let sheet = window.__ashgroveNoScroll;
    if (!sheet) {
      sheet = window.__ashgroveNoScroll = new CSSStyleSheet();
      sheet.replaceSync("html, body { overflow: hidden !important; }");
    }
    const off = value.toLowerCase() === "no";
    const others = document.adoptedStyleSheets.filter(s => s !== sheet);
    document.adoptedStyleSheets = off ? others.concat([sheet]) : others;
    if (!off) return;
    // A body put in the old one's place carries the attribute on.
    if (!window.__ashgroveBodyWatch) {
      window.__ashgroveBodyWatch = new MutationObserver(() => {
        const body = document.body;
        if (body && document.adoptedStyleSheets.includes(sheet) &&
            body.getAttribute("scroll") !== "no")
          body.setAttribute("scroll", "no");
      });
      window.__ashgroveBodyWatch.observe(document.documentElement, {childList: true});
    }
  };
  const apply = () => {
    if (!document.body) return false;
    document.body.setAttribute(name, value);
    if (name.toLowerCase() === "scroll") noScroll();
    return true;
  };
  if (!apply()) document.addEventListener("DOMContentLoaded", apply, {once: true});
})())JS";

void ReplaceOnce(std::string& text, const std::string& key, const std::string& by) {
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), by);
}

}  // namespace

std::string BodyAttributeScript(const std::u16string& name, const std::u16string& value) {
    std::string script = kScript;
    // The value first: the name's literal may itself hold the value's key.
    ReplaceOnce(script, "%VALUE%", Literal(value));
    ReplaceOnce(script, "%NAME%", Literal(name));
    return script;
}

}  // namespace cefimpl::chromium
