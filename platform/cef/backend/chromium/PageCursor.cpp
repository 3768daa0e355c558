/*
 * Turns a page's CSS cursor value into a system cursor number, and supplies the script that
 * reports that value from the page. SystemCursorFor keeps the last item of the value's list, the
 * keyword a browser falls back to after any url() images. It trims and lowercases that item and
 * looks it up; anything unknown becomes the arrow. The script posts computed CSS cursor values,
 * the form SystemCursorFor reads.
 */
#include "cef/backend/chromium/PageCursor.h"

#include "cef/backend/AsciiCase.h"

#include <map>

namespace cefimpl::chromium {
namespace {

// The system cursors' numbers, as IDC_* name them.
constexpr int kArrow = 32512;
constexpr int kIBeam = 32513;
constexpr int kWait = 32514;
constexpr int kCross = 32515;
constexpr int kSizeNwse = 32642;
constexpr int kSizeNesw = 32643;
constexpr int kSizeWe = 32644;
constexpr int kSizeNs = 32645;
constexpr int kSizeAll = 32646;
constexpr int kNo = 32648;
constexpr int kHand = 32649;
constexpr int kAppStarting = 32650;
constexpr int kHelp = 32651;

// Built once, on first use. "none" gives 0, which names no system cursor. Keywords with no system
// counterpart, such as copy or zoom-in, give the arrow.
const std::map<std::string, int>& Keywords() {
    static const std::map<std::string, int> keywords = {
        {"auto", kArrow},           {"default", kArrow},      {"none", 0},
        {"context-menu", kArrow},   {"help", kHelp},          {"pointer", kHand},
        {"progress", kAppStarting}, {"wait", kWait},          {"cell", kCross},
        {"crosshair", kCross},      {"text", kIBeam},         {"vertical-text", kIBeam},
        {"alias", kArrow},          {"copy", kArrow},         {"move", kSizeAll},
        {"no-drop", kNo},           {"not-allowed", kNo},     {"grab", kHand},
        {"grabbing", kHand},        {"all-scroll", kSizeAll}, {"col-resize", kSizeWe},
        {"row-resize", kSizeNs},    {"e-resize", kSizeWe},    {"w-resize", kSizeWe},
        {"ew-resize", kSizeWe},     {"n-resize", kSizeNs},    {"s-resize", kSizeNs},
        {"ns-resize", kSizeNs},     {"ne-resize", kSizeNesw}, {"sw-resize", kSizeNesw},
        {"nesw-resize", kSizeNesw}, {"nw-resize", kSizeNwse}, {"se-resize", kSizeNwse},
        {"nwse-resize", kSizeNwse}, {"zoom-in", kArrow},      {"zoom-out", kArrow},
    };
    return keywords;
}

// The last item of a comma-separated list, commas inside url(...) or
// quotes not counting.
std::string LastItem(const std::string& list) {
    // Index just after the last top-level comma. It stays 0 when there is none, so the whole text
    // is the item.
    size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        // Inside quotes, a backslash skips the next character, so an escaped quote does not close
        // them.
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            start = i + 1;
        }
    }
    // For `url("a,b.png") 4 4, pointer` the quoted comma is ignored and " pointer" is returned,
    // which SystemCursorFor trims to pointer and maps to the hand.
    return list.substr(start);
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f";
    const size_t first = text.find_first_not_of(blanks);
    // Blank or empty text gives the empty string, which matches no keyword, so the arrow.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

int PageCursor::SystemCursorFor(const std::string& cssCursor) {
    // An empty value, or one whose last item is blank, ends as the arrow.
    const std::string keyword = AsciiLower(Trimmed(LastItem(cssCursor)));
    auto found = Keywords().find(keyword);
    return found == Keywords().end() ? kArrow : found->second;
}

// The script listens for mousemove on window in the capture phase, so page handlers that stop
// propagation do not hide moves from it. It posts only when the cursor differs from the last one
// posted. It calls a post function it does not define, so one must be in scope where it runs. A
// computed cursor other than auto is posted whole, list and url() included.
std::string PageCursor::WatchScript() {
    // `auto` is the browser's own choice: a hand over links, an I-beam over
    // fields and over selectable text, the arrow elsewhere. Leaving the
    // document (for a frame in it, or out of the panel) forgets what was
    // said, so coming back says it again.
    return R"(
  let shownCursor = "";
  const fieldTypes = /^(text|password|email|search|url|tel|number|date|datetime-local|month|time|week)$/i;
  const overText = (event) => {
    const at = document.caretRangeFromPoint
        ? document.caretRangeFromPoint(event.clientX, event.clientY) : null;
    if (!at || at.startContainer.nodeType !== Node.TEXT_NODE) return false;
    const text = document.createRange();
    text.selectNodeContents(at.startContainer);
    return Array.from(text.getClientRects()).some((r) =>
        event.clientX >= r.left && event.clientX < r.right &&
        event.clientY >= r.top && event.clientY < r.bottom);
  };
  const cursorOf = (event) => {
    const element = event.target instanceof Element ? event.target : null;
    if (!element) return "default";
    const style = getComputedStyle(element);
    if (style.cursor !== "auto") return style.cursor;
    if (element.closest("a[href], area[href]")) return "pointer";
    if (element.isContentEditable) return "text";
    if (element.tagName === "TEXTAREA") return element.disabled ? "default" : "text";
    if (element.tagName === "INPUT")
      return !element.disabled && fieldTypes.test(element.type) ? "text" : "default";
    if (style.userSelect === "none") return "default";
    return overText(event) ? "text" : "default";
  };
  window.addEventListener("mousemove", (event) => {
    const cursor = cursorOf(event);
    if (cursor === shownCursor) return;
    shownCursor = cursor;
    post({t: "cursor", cursor: cursor});
  }, {capture: true, passive: true});
  document.addEventListener("mouseout", (event) => {
    const to = event.relatedTarget;
    if (!to || /^(IFRAME|FRAME|OBJECT|EMBED)$/.test(to.tagName)) shownCursor = "";
  }, true);
)";
}

}  // namespace cefimpl::chromium
