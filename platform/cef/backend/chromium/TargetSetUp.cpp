#include "cef/backend/chromium/TargetSetUp.h"

#include "cef/backend/chromium/PageSignal.h"

#include <algorithm>

namespace cefimpl::chromium {

std::vector<TargetCommand> PageTargetSetUp() {
    using Json = nlohmann::json;
    return {
        {"Page.enable", Json::object()},
        {"Network.enable", {{"maxPostDataSize", 0}}},
        {"Runtime.addBinding", {{"name", std::string(kSignalBinding)}}},
        {"Page.addScriptToEvaluateOnNewDocument", {{"source", PageScript()}}},
        {"Runtime.enable", Json::object()},
        // A file input asks the client, which shows the system's Open dialog.
        {"Page.setInterceptFileChooserDialog", {{"enabled", true}}},
        // Chromium raises Fetch.authRequired only for requests it paused, so
        // the pattern cannot be narrower than every request: a challenge may
        // come for any of them, a page's images and scripts as much as the page.
        {"Fetch.enable",
         {{"handleAuthRequests", true},
          {"patterns", Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}}},
    };
}

std::vector<TargetCommand> FrameTargetSetUp(const std::string& functionsScript) {
    std::vector<TargetCommand> commands = PageTargetSetUp();
    if (!functionsScript.empty()) {
        // Right after the page script, whose binding the functions call.
        auto pageScript = std::find_if(commands.begin(), commands.end(), [](const auto& c) {
            return c.method == "Page.addScriptToEvaluateOnNewDocument";
        });
        commands.insert(pageScript + 1,
                        {"Page.addScriptToEvaluateOnNewDocument", {{"source", functionsScript}}});
    }
    return commands;
}

nlohmann::json FrameAutoAttachParams() {
    return {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}};
}

}  // namespace cefimpl::chromium
