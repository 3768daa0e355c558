// What a target showing the page's documents is given before its documents'
// own scripts run: the page's main target, and each frame of another site
// that Chromium renders in a target of its own (an out-of-process frame).
// Both get the same events, the binding and the page script; a frame's
// target also gets the client's functions, which the page's main target
// keeps under its own script id.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace cefimpl::chromium {

struct TargetCommand {
    std::string method;
    nlohmann::json params;
};

// In the order they are to be sent.
std::vector<TargetCommand> PageTargetSetUp();
// `functionsScript`: the script making the client's functions callable, or
// empty while the client has named none.
std::vector<TargetCommand> FrameTargetSetUp(const std::string& functionsScript);

// Target.setAutoAttach's parameters: the target's frames of other sites
// attach on the same connection, each held at its start until set up.
nlohmann::json FrameAutoAttachParams();

}  // namespace cefimpl::chromium
