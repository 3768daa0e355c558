/*
 * Turns the JSON text a page sends through its binding into a PageSignal, and builds the two
 * scripts that write that text. ParsePageSignal bounds size and nesting first, then dispatches on
 * the "t" field. Popup, focus and cursor signals read their named fields, a call reads its
 * arguments through ReadValue, and a select hands the whole message to SelectRequest. The tagging
 * in FunctionsScript and the reading in ReadValue must change together, since undefined, numbers
 * and non-finite values cross only in the tagged forms one writes and the other expects.
 */
#include "cef/backend/chromium/PageSignal.h"

#include "cef/backend/Utf8Codec.h"
#include "cef/backend/chromium/PageCursor.h"
#include "cef/backend/chromium/PopupOpenings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace cefimpl::chromium {

// Spliced into both scripts as window.<name>, so the page scripts and the payloads parsed here go
// through the same global.
const char kSignalBinding[] = "__ashgroveSignal";

namespace {

using nlohmann::json;

// A signal is small; anything bigger, or nested deeper than an argument
// list of tagged values, is no signal of ours.
constexpr size_t kMaxPayloadBytes = 1 << 20;
constexpr int kMaxDepth = 4;

// On a missing key or a non-string value this returns false and leaves `text` as it was; strings
// arrive as UTF-8 and are kept as UTF-16.
bool ReadText(const json& object, const char* key, std::u16string& text) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    text = FromUtf8(it->get<std::string>());
    return true;
}

bool ReadFlag(const json& object, const char* key, bool& flag) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    flag = it->get<bool>();
    return true;
}

// The page script sends a non-finite number as its String form, so {"d":"Infinity"} reads back as
// +infinity; any other string, such as "1.5", is refused rather than parsed.
std::optional<double> ReadDouble(const json& tagged) {
    if (tagged.is_number()) return tagged.get<double>();
    if (!tagged.is_string()) return std::nullopt;
    const std::string text = tagged.get<std::string>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Values come as the page script tags them: null, a boolean, a string, or
// {"u":1} undefined, {"i":n} an integer, {"d":x} any other number.
std::optional<SignalValue> ReadValue(const json& item) {
    SignalValue value;
    if (item.is_null()) {
        value.kind = SignalValue::kNull;
    } else if (item.is_boolean()) {
        value.kind = SignalValue::kBool;
        value.boolValue = item.get<bool>();
    } else if (item.is_string()) {
        value.kind = SignalValue::kString;
        value.stringValue = FromUtf8(item.get<std::string>());
    } else if (item.is_object() && item.size() == 1 && item.contains("u")) {
        value.kind = SignalValue::kUndefined;
    } else if (item.is_object() && item.size() == 1 && item.contains("i") &&
               item["i"].is_number_integer()) {
        // Reading 64 bits first lets an out-of-range value be refused, not wrapped: the script
        // tags only -2147483648..2147483647 as "i", so 3000000000 arrives as {"d":3000000000}.
        const int64_t number = item["i"].get<int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        value.kind = SignalValue::kInt;
        value.intValue = static_cast<int>(number);
    } else if (item.is_object() && item.size() == 1 && item.contains("d")) {
        std::optional<double> number = ReadDouble(item["d"]);
        if (!number) return std::nullopt;
        value.kind = SignalValue::kDouble;
        value.doubleValue = *number;
    } else {
        // An object with a second key, an "i" that is not an integer such as {"i":1.5}, an array,
        // or anything else ends here.
        return std::nullopt;
    }
    return value;
}

// One bad argument refuses the whole call, so the client never gets fewer arguments than the page
// passed; an empty args array is a call with none.
std::optional<PageSignal> ReadCall(const json& message) {
    PageSignal signal;
    signal.kind = PageSignal::kCall;
    auto args = message.find("args");
    if (!ReadText(message, "name", signal.function) || args == message.end() || !args->is_array()) {
        return std::nullopt;
    }
    for (const json& item : *args) {
        std::optional<SignalValue> value = ReadValue(item);
        if (!value) return std::nullopt;
        signal.args.push_back(*value);
    }
    return signal;
}

}  // namespace

std::optional<PageSignal> ParsePageSignal(const std::string& payload) {
    if (payload.size() > kMaxPayloadBytes) return std::nullopt;
    bool tooDeep = false;
    // With exceptions off, malformed text yields a discarded value, which fails the is_object test
    // below; once the depth limit is passed, every later callback also returns false and the flag
    // rejects whatever is left.
    json message = json::parse(
        payload,
        [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    if (tooDeep || !message.is_object()) return std::nullopt;
    std::u16string kind;
    // Each kind below checks its own required fields; a missing or mistyped one refuses the signal
    // rather than taking a default.
    if (!ReadText(message, "t", kind)) return std::nullopt;
    PageSignal signal;
    if (kind == u"popup") {
        signal.kind = PageSignal::kPopup;
        // Both fields must be strings, the empty string included; `window` stays false when
        // absent.
        if (!ReadText(message, "url", signal.url) || !ReadText(message, "name", signal.frameName))
            return std::nullopt;
        // Absent from the openings that are not window.open.
        if (message.contains("window") && !ReadFlag(message, "window", signal.window))
            return std::nullopt;
        return signal;
    }
    if (kind == u"focus") {
        signal.kind = PageSignal::kFocus;
        if (!ReadFlag(message, "element", signal.element) ||
            !ReadFlag(message, "hasTitle", signal.hasTitle) ||
            !ReadText(message, "title", signal.title))
            return std::nullopt;
        return signal;
    }
    if (kind == u"call") return ReadCall(message);
    if (kind == u"press") {
        signal.kind = PageSignal::kPress;
        return signal;
    }
    if (kind == u"cursor") {
        signal.kind = PageSignal::kCursor;
        std::u16string cursor;
        if (!ReadText(message, "cursor", cursor)) return std::nullopt;
        signal.cursor = ToUtf8(cursor);
        return signal;
    }
    if (kind == u"select") {
        signal.kind = PageSignal::kSelect;
        // SelectRequest reads the whole message itself; an empty result refuses the signal.
        signal.select = SelectRequest::Parse(message);
        if (!signal.select) return std::nullopt;
        return signal;
    }
    // Any other "t", including one a page sent through the binding itself, is no signal.
    return std::nullopt;
}

// One IIFE holds the base script and the three watch scripts appended to it, so they share `post`
// and `resolve`. The ready flag, defined non-writable, makes a second run in the same window
// return at once, and a frame without the binding runs none of it. The closing brace follows the
// watch scripts, so each must be statements that fit inside that body.
std::string PageScript() {
    // Runs in every frame before the document's own scripts.
    return std::string(
               "(() => {\n"
               "  const signal = window.") +
           kSignalBinding + R"(;
  if (typeof signal !== "function" || window.__ashgroveReady) return;
  Object.defineProperty(window, "__ashgroveReady", {value: true});
  const post = (message) => { try { signal(JSON.stringify(message)); } catch (e) {} };
  const resolve = (url) => {
    try { return new URL(String(url), document.baseURI).href; } catch (e) { return String(url); }
  };
  // The page gets a real window, opened empty: it is shown, or closed, once
  // the client has answered, and only then goes to its address. A window
  // asked for without its opener is one the page cannot hold.
  const realOpen = window.open;
  const held = new Map();  // frame name -> a window this document opened
  window.open = function (url, name, features) {
    const address = url === undefined || url === "" ? "about:blank" : resolve(url);
    const target = name === undefined ? "" : String(name);
    const known = target ? held.get(target) : null;
    if (known && !known.closed) {
      // As in a browser, the window of that name goes to the new address.
      try { known.location.href = address; } catch (e) {}
      return known;
    }
    const wanted = features === undefined ? "" : String(features);
    let opened = null;
    if (!/(^|[\s,])(noopener|noreferrer)([\s,=]|$)/i.test(wanted)) {
      try { opened = realOpen.call(window, "", "", wanted); } catch (e) {}
    }
    if (opened && target) {
      try { opened.name = target; } catch (e) {}
      held.set(target, opened);
    }
    post({t: "popup", url: address, name: target, window: !!opened});
    return opened;
  };
  const focus = () => {
    const element = document.activeElement;
    const real = !!element && element !== document.body && element !== document.documentElement;
    post({t: "focus", element: real, hasTitle: real && element.hasAttribute("title"),
          title: real ? element.getAttribute("title") || "" : ""});
  };
  document.addEventListener("focusin", focus, true);
  document.addEventListener("focusout", () => setTimeout(focus, 0), true);
  // Before the page's own handlers: a page drawn in a window of its own
  // takes the keyboard when pressed on, whatever it does with the press.
  document.addEventListener("pointerdown", () => post({t: "press"}), true);)" +
           PopupOpenings::WatchScript() + PageCursor::WatchScript() + SelectRequest::WatchScript() +
           R"(})();
)";
}

std::string FunctionsScript(const std::vector<std::u16string>& names) {
    // Names go through a JSON array, so each becomes a quoted script string however it is spelled,
    // and the array is passed as the IIFE's argument.
    json list = json::array();
    for (const std::u16string& name : names) list.push_back(ToUtf8(name));
    // `tag` writes the forms ReadValue reads: 7 becomes {i:7}, 0.5 {d:0.5}, NaN {d:"NaN"},
    // undefined {u:1}; an object or array is sent as its String and arrives as a string argument.
    return "((names) => {\n"
           "  const signal = window." +
           std::string(kSignalBinding) + R"(;
  if (typeof signal !== "function") return;
  const tag = (v) => {
    if (v === undefined) return {u: 1};
    if (v === null || typeof v === "boolean" || typeof v === "string") return v;
    if (typeof v === "number") {
      if (Number.isInteger(v) && v >= -2147483648 && v <= 2147483647) return {i: v};
      return {d: Number.isFinite(v) ? v : String(v)};
    }
    return String(v);
  };
  for (const name of names) {
    window[name] = function (...args) {
      signal(JSON.stringify({t: "call", name: name, args: args.map(tag)}));
    };
  }
})()" + list.dump() +
           ");\n";
}

}  // namespace cefimpl::chromium
