// What the application's engine switches ask of the browser it drives. The
// application appends the engine's own switch names to the engine's command
// line; each of them is a behaviour the portal's pages rely on, which
// Chromium gets from switches of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cefimpl::chromium {

// The browser's arguments for every engine switch that `engineHas` says the
// engine's command line carries, in the table's order, each only once.
std::vector<std::u16string> BrowserSwitches(
    const std::function<bool(const std::u16string&)>& engineHas);

}  // namespace cefimpl::chromium
