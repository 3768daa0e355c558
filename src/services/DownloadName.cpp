#include "services/DownloadName.h"

#include "text/TextCodec.h"
#include "services/UrlCodec.h"

namespace DownloadName {

std::u16string FromObjectPath(const std::u16string& objectPath) {
    const size_t slash = objectPath.rfind(u'/');
    const std::u16string segment =
        slash == std::u16string::npos ? objectPath : objectPath.substr(slash + 1);
    return Utf8ToUtf16(UrlDecode(Utf16ToUtf8(segment)));
}

namespace {
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 name devices in every folder,
// also with an extension ("nul.exe") and with blanks before it ("CON .txt").
bool IsDeviceName(const std::u16string& name) {
    std::u16string stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    for (char16_t& c : stem) c = Upper(c);
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL") return true;
    if (stem.size() != 4 || (stem.compare(0, 3, u"COM") != 0 && stem.compare(0, 3, u"LPT") != 0)) {
        return false;
    }
    // Windows also takes the superscript digits 1, 2 and 3 there.
    const char16_t digit = stem[3];
    return (digit >= u'1' && digit <= u'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}
}  // namespace

bool IsSafe(const std::u16string& name) {
    if (IsDeviceName(name)) return false;
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::u16string(u"<>:\"/\\|?*").find(c) != std::u16string::npos) return false;
    }
    const char16_t last = name.back();
    return last != u' ' && last != u'.';
}

std::optional<std::u16string> SafeFromObjectPath(const std::u16string& objectPath) {
    std::u16string name = FromObjectPath(objectPath);
    if (!IsSafe(name)) return std::nullopt;
    return name;
}

}  // namespace DownloadName
