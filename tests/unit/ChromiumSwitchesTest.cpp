// The application's engine switches, as the browser it drives gets them.
#include "cef/backend/chromium/ChromiumSwitches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cefimpl::chromium::BrowserSwitches;

// Turns a list of engine switch names, given without dashes, into the question BrowserSwitches
// asks for each name it knows.
std::vector<std::u16string> For(const std::vector<std::u16string>& engineSwitches) {
    // The lambda captures by reference; BrowserSwitches only calls it before For returns.
    return BrowserSwitches([&engineSwitches](const std::u16string& name) {
        return std::find(engineSwitches.begin(), engineSwitches.end(), name) !=
               engineSwitches.end();
    });
}

TEST(ChromiumSwitches, EachEngineSwitchBecomesWhatChromiumNeedsForTheSameBehaviour) {
    const std::vector<std::u16string> webSecurity = {u"--disable-web-security"};
    const std::vector<std::u16string> compositing = {u"--disable-gpu-compositing",
                                                     u"--enable-unsafe-swiftshader"};
    std::vector<std::u16string> both = webSecurity;
    // The expected output puts web security first even when the engine lists compositing first, so
    // the order is fixed by the browser side.
    both.insert(both.end(), compositing.begin(), compositing.end());
    const struct {
        const char* what;
        std::vector<std::u16string> engine;
        std::vector<std::u16string> browser;
    } cases[] = {
        {"none asked for", {}, {}},
        {"web security off", {u"disable-web-security"}, webSecurity},
        // Software compositing must not take WebGL with it.
        {"software compositing", {u"disable-gpu-compositing"}, compositing},
        {"both, in either order", {u"disable-gpu-compositing", u"disable-web-security"}, both},
        {"an engine switch Chromium has no use for", {u"engine-backend"}, {}},
    };
    // Each case names its own trace, so a failure shows which engine set was given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(For(c.engine), c.browser);
    }
}

}  // namespace
