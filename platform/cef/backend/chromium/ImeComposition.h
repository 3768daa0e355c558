// Text an input method is composing, shown in the page at the caret as a
// browser shows it (underlined, the page hearing composition events), and
// the text it commits, which replaces the composition once. The window's
// IME messages say what changed; this says what the page is told.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace cefimpl::chromium {

class ImeComposition {
public:
    // The text being composed is now `text`, its caret at `caret` (UTF-16
    // units; out of range for none, which puts it at the end). Params of
    // Input.imeSetComposition, or nothing for an empty composition, which
    // the commit or the end that follows settles.
    std::optional<nlohmann::json> Composed(const std::u16string& text, long caret);
    // The input method committed text: what was composed is gone with it.
    void Committed() { m_composing = false; }
    // The composition ended: one still shown and never committed is taken
    // back out of the page (params of an empty composition), else nothing.
    std::optional<nlohmann::json> Ended();
    bool Composing() const { return m_composing; }

private:
    bool m_composing = false;
};

}  // namespace cefimpl::chromium
