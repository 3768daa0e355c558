#include "cef/backend/chromium/ChromiumSwitches.h"

#include <algorithm>

namespace cefimpl::chromium {
namespace {

struct Mapping {
    const char16_t* engineSwitch;
    std::vector<const char16_t*> browserSwitches;
};

const std::vector<Mapping>& Mappings() {
    static const std::vector<Mapping> mappings = {
        // Pages read resources of other origins that send no CORS header
        // (the portal's own services on other hosts and ports).
        {u"disable-web-security", {u"--disable-web-security"}},
        // Composited in software, as a machine without a usable GPU must;
        // WebGL stays available there through Chromium's software GL, which
        // it no longer falls back to by itself.
        {u"disable-gpu-compositing",
         {u"--disable-gpu-compositing", u"--enable-unsafe-swiftshader"}},
    };
    return mappings;
}

}  // namespace

std::vector<std::u16string> BrowserSwitches(
    const std::function<bool(const std::u16string&)>& engineHas) {
    std::vector<std::u16string> switches;
    for (const Mapping& mapping : Mappings()) {
        if (!engineHas(mapping.engineSwitch)) continue;
        for (const char16_t* browserSwitch : mapping.browserSwitches) {
            if (std::find(switches.begin(), switches.end(), browserSwitch) == switches.end())
                switches.push_back(browserSwitch);
        }
    }
    return switches;
}

}  // namespace cefimpl::chromium
