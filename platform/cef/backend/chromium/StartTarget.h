// The empty page Chromium opens at its start (the address its command line
// names). Its renderer is already running when the backend connects, so
// the first page the backend shows takes this target instead of asking for
// a new one, whose renderer would have to start while the player waits;
// it also leaves no unused page behind. Taken once per start.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace cefimpl::chromium {

class StartTarget {
public:
    // Target.getTargets' result of a browser just started: keeps the id of
    // its empty page nobody is attached to, or nothing.
    void Found(const nlohmann::json& targets);
    // The id once, then empty.
    std::string Take();
    void Clear() { m_targetId.clear(); }

private:
    std::string m_targetId;
};

}  // namespace cefimpl::chromium
