#include "cef/backend/chromium/SuggestedFileName.h"

#include "cef/backend/AsciiCase.h"

namespace cefimpl::chromium {
namespace {

constexpr char16_t kFallback[] = u"download";
constexpr size_t kMaxLength = 200;

bool IsForbidden(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*' || c == 0x7f;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension.
bool IsDeviceName(const std::u16string& name) {
    std::u16string stem = AsciiLower(name.substr(0, name.find(u'.')));
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    if (stem == u"con" || stem == u"prn" || stem == u"aux" || stem == u"nul") return true;
    return stem.size() == 4 &&
           (stem.compare(0, 3, u"com") == 0 || stem.compare(0, 3, u"lpt") == 0) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Windows drops trailing dots and spaces, which would turn ".." into "".
void TrimTrailingDotsAndBlanks(std::u16string& name) {
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
}

// At most kMaxLength units, the extension kept: it says what the file is.
// The cut never splits a surrogate pair nor leaves a name that Windows
// would shorten.
std::u16string CutToLength(const std::u16string& name) {
    const size_t dot = name.rfind(u'.');
    const std::u16string extension =
        dot != std::u16string::npos && name.size() - dot <= 16 ? name.substr(dot) : u"";
    std::u16string stem = name.substr(0, kMaxLength - extension.size());
    if (!stem.empty() && IsHighSurrogate(stem.back())) stem.pop_back();
    TrimTrailingDotsAndBlanks(stem);
    if (stem.empty()) stem = kFallback;
    return stem + extension;
}

}  // namespace

std::u16string SafeSuggestedFileName(const std::u16string& suggested) {
    const size_t lastSeparator = suggested.find_last_of(u"/\\");
    const std::u16string last =
        lastSeparator == std::u16string::npos ? suggested : suggested.substr(lastSeparator + 1);
    std::u16string name;
    for (char16_t c : last) name += IsForbidden(c) ? u'_' : c;
    TrimTrailingDotsAndBlanks(name);
    size_t start = 0;
    while (start < name.size() && name[start] == u' ') ++start;
    name.erase(0, start);
    if (name.empty()) return kFallback;
    if (IsDeviceName(name)) name = u"_" + name;
    return name.size() > kMaxLength ? CutToLength(name) : name;
}

}  // namespace cefimpl::chromium
