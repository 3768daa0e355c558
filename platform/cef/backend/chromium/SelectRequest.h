// A drop-down list a page asks to show. Headless Chromium draws no popup
// for an open <select>, so the page script keeps the list from opening
// itself and says what it holds instead; the panel shows it as a Windows
// list under the element, and the choice goes back to the page, which
// fires the events a browser fires (input, change).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace cefimpl::chromium {

struct ListRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class SelectRequest {
public:
    struct Option {
        std::u16string label;
        bool disabled = false;
    };

    // Which opening of a list in its document this is: a choice for an
    // older one is not taken.
    int serial = 0;
    // The element's box in the panel's pixels.
    double x = 0, y = 0, width = 0, height = 0;
    int selected = -1;
    std::vector<Option> options;

    // Nothing for a signal that is not a whole, sane list.
    static std::optional<SelectRequest> Parse(const nlohmann::json& message);

    // Where the list goes on the screen: under the element (its left edge,
    // at least its width), above it when there is more room there, at most
    // `maxRows` rows high and never past the work area.
    static ListRect Place(const ListRect& element, int rowHeight, int rows, int maxRows,
                          const ListRect& workArea);

    // Whether the player may choose the option at `index`.
    bool Choosable(int index) const;

    // Runs in the element's document: sets the choice and fires its events.
    std::string ChooseScript(int index) const;

    // Part of the page script (where `post` sends a signal): a press on a
    // select, or the keys that open one, shows the list through the client.
    static std::string WatchScript();
};

}  // namespace cefimpl::chromium
