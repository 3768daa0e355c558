// The file name a download is offered under. The client joins it to a
// folder of its choice, so whatever the server or the address suggests
// must stay a plain name inside that folder: no folder parts, no drive, no
// name Windows reserves for a device, nothing Windows cannot store.
#pragma once

#include <string>

namespace cefimpl::chromium {

// `suggested` as a plain file name; "download" when nothing usable is left.
std::u16string SafeSuggestedFileName(const std::u16string& suggested);

}  // namespace cefimpl::chromium
