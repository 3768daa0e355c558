/*
 * Checks a page's signal about an opening drop-down and answers it. WatchScript runs in each
 * document, keeps a select's own list from opening, and posts its box, its options and a serial
 * counted per document. Parse accepts that message only when every field has the expected type and
 * range. Place puts the list beside the element inside the work area, and ChooseScript sends the
 * pick back with the same serial, so the page ignores a choice meant for an older opening.
 */
#include "cef/backend/chromium/SelectRequest.h"

#include "cef/backend/Utf8Codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cefimpl::chromium {
namespace {

using nlohmann::json;

// More options than any list a page would show; what lies beyond is no list.
constexpr size_t kMaxOptions = 10000;
// Far beyond any screen: a box out there is no element's.
constexpr double kMaxCoordinate = 1e6;

// False when the key is missing, not a number, NaN, infinite or beyond kMaxCoordinate either way;
// `number` is written before the range check, so a rejected 2e6 stays in it.
bool ReadNumber(const json& message, const char* key, double& number) {
    auto it = message.find(key);
    if (it == message.end() || !it->is_number()) return false;
    number = it->get<double>();
    return std::isfinite(number) && std::fabs(number) <= kMaxCoordinate;
}

// Only JSON integers from -1 to INT_MAX pass, -1 being a select with nothing chosen; 3000000000
// and 2.0 both fail.
bool ReadInteger(const json& message, const char* key, int& number) {
    auto it = message.find(key);
    if (it == message.end() || !it->is_number_integer()) return false;
    const long long value = it->get<long long>();
    if (value < -1 || value > std::numeric_limits<int>::max()) return false;
    number = static_cast<int>(value);
    return true;
}

std::optional<SelectRequest::Option> ReadOption(const json& item) {
    if (!item.is_object()) return std::nullopt;
    auto label = item.find("label");
    auto disabled = item.find("disabled");
    if (label == item.end() || !label->is_string() || disabled == item.end() ||
        !disabled->is_boolean())
        return std::nullopt;
    return SelectRequest::Option{FromUtf8(label->get<std::string>()), disabled->get<bool>()};
}

}  // namespace

std::optional<SelectRequest> SelectRequest::Parse(const json& message) {
    SelectRequest request;
    auto options = message.find("options");
    // The options count is checked against kMaxOptions before any option is converted, and one
    // malformed option rejects the whole list.
    if (!ReadInteger(message, "serial", request.serial) ||
        !ReadInteger(message, "selected", request.selected) ||
        !ReadNumber(message, "x", request.x) || !ReadNumber(message, "y", request.y) ||
        !ReadNumber(message, "width", request.width) ||
        !ReadNumber(message, "height", request.height) || request.width < 0 || request.height < 0 ||
        options == message.end() || !options->is_array() || options->size() > kMaxOptions)
        return std::nullopt;
    for (const json& item : *options) {
        std::optional<Option> option = ReadOption(item);
        if (!option) return std::nullopt;
        request.options.push_back(*option);
    }
    // `selected` is -1 or an option's index: with three options 3 fails, and an empty list allows
    // only -1.
    if (request.selected >= static_cast<int>(request.options.size())) return std::nullopt;
    return request;
}

ListRect SelectRequest::Place(const ListRect& element, int rowHeight, int rows, int maxRows,
                              const ListRect& workArea) {
    const int border = 2;
    // At least one row: rowHeight 20, rows 30 and maxRows 10 give 10 rows, 202 pixels high with
    // the border.
    const int shown = std::max(1, std::min(rows, maxRows));
    int height = shown * std::max(1, rowHeight) + border;
    const int width = std::max(element.right - element.left, 1);
    const int below = workArea.bottom - element.bottom;
    const int above = element.top - workArea.top;
    ListRect list;
    // Shifted left to keep the right edge inside the work area, but never past its left edge: in
    // 0..1000, an element at 900 of width 200 gets left 800.
    list.left = std::max(workArea.left, std::min(element.left, workArea.right - width));
    list.right = list.left + width;
    // Below wins when the whole list fits there or has no less room than above: 100 below, 500
    // above and 202 needed opens it above. The height is then cut to that side's room, at least 1.
    if (height <= below || below >= above) {
        height = std::min(height, std::max(below, 1));
        list.top = element.bottom;
        list.bottom = element.bottom + height;
    } else {
        height = std::min(height, std::max(above, 1));
        list.bottom = element.top;
        list.top = element.top - height;
    }
    return list;
}

bool SelectRequest::Choosable(int index) const {
    return index >= 0 && index < static_cast<int>(options.size()) && !options[index].disabled;
}

std::string SelectRequest::ChooseScript(int index) const {
    // Only two integers go into the text, and it does nothing where the watch script defined no
    // function.
    return "window.__ashgroveChoose && window.__ashgroveChoose(" + std::to_string(serial) + ", " +
           std::to_string(index) + ");";
}

// The choose function is defined non-writable, so the page cannot swap it. It takes only the
// latest serial and forgets the select at once, so a second choice is ignored, and it fires events
// only when the index changes.
std::string SelectRequest::WatchScript() {
    // The list's place is told in the top document's pixels: a frame of the
    // same site adds where it sits.
    return R"(
  let openSelect = null, selectSerial = 0;
  const listable = (e) => e instanceof HTMLSelectElement && !e.multiple && e.size <= 1 && !e.disabled;
  const frameOffset = () => {
    let x = 0, y = 0;
    try {
      for (let w = window; w !== w.top && w.frameElement; w = w.parent) {
        const f = w.frameElement, r = f.getBoundingClientRect();
        x += r.left + f.clientLeft;
        y += r.top + f.clientTop;
      }
    } catch (e) {}
    return [x, y];
  };
  const openList = (select) => {
    const r = select.getBoundingClientRect();
    const [dx, dy] = frameOffset();
    openSelect = select;
    post({t: "select", serial: ++selectSerial, x: r.left + dx, y: r.top + dy,
          width: r.width, height: r.height, selected: select.selectedIndex,
          options: Array.from(select.options).map((o) => ({label: o.label,
            disabled: o.disabled || (o.parentElement instanceof HTMLOptGroupElement &&
                                     o.parentElement.disabled)}))});
  };
  window.addEventListener("mousedown", (event) => {
    const select = event.target instanceof Element ? event.target.closest("select") : null;
    if (event.button !== 0 || !listable(select)) return;
    event.preventDefault();
    select.focus();
    openList(select);
  }, true);
  window.addEventListener("keydown", (event) => {
    if (!listable(event.target)) return;
    const opens = event.key === "F4" || event.key === " " ||
        (event.altKey && (event.key === "ArrowDown" || event.key === "ArrowUp"));
    if (!opens) return;
    event.preventDefault();
    openList(event.target);
  }, true);
  Object.defineProperty(window, "__ashgroveChoose", {value: (serial, index) => {
    const select = openSelect;
    if (serial !== selectSerial || !select) return;
    openSelect = null;
    if (index < 0 || index >= select.options.length || index === select.selectedIndex) return;
    select.selectedIndex = index;
    select.dispatchEvent(new Event("input", {bubbles: true, composed: true}));
    select.dispatchEvent(new Event("change", {bubbles: true}));
  }});
)";
}

}  // namespace cefimpl::chromium
