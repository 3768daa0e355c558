/*
 * Decides where a login panel's popup goes, using the URL parts the caller parsed and ASCII-only
 * case-insensitive matching. The checks run in a fixed order, so an "oauth" address stays in the
 * engine even when it also names the game frame.
 */
#include "browser/PopupPolicy.h"

namespace {
// Only A to Z are folded; other characters, including non-ASCII letters, must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

// A host-less target (a bare path) is opened on the current page's host,
// written directly in front of it.
std::u16string Resolve(const PopupTarget& target, const std::u16string& currentHost) {
    // For example, a target with an empty host and url "/news" on host "example.com" gives
    // "example.com/news". That has no scheme, so OpenExternally refuses it.
    return target.host.empty() ? currentHost + target.url : target.spec;
}
}  // namespace

bool ContainsNoCase(const std::u16string& text, const std::u16string& pattern) {
    // An empty pattern matches anything, even empty text.
    if (pattern.empty()) return true;
    if (pattern.size() > text.size()) return false;
    for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
        size_t i = 0;
        while (i < pattern.size() && FoldAscii(text[start + i]) == FoldAscii(pattern[i])) ++i;
        if (i == pattern.size()) return true;
    }
    return false;
}

PopupDecision DecidePopup(bool hasBrowser, const PopupTarget& target,
                          const std::u16string& currentHost) {
    PopupDecision decision;
    if (!hasBrowser) return decision;
    if (ContainsNoCase(target.url, u"oauth")) {
        decision.route = PopupRoute::kEnginePopup;
    } else if (ContainsNoCase(target.frameName, u"_game") ||
               ContainsNoCase(target.url, u"target=\"_game\"")) {
        decision.route = PopupRoute::kGameRequest;
    } else {
        decision.route = PopupRoute::kExternal;
        decision.resolvedUrl = Resolve(target, currentHost);
    }
    return decision;
}

bool IsWebAddress(const std::u16string& url) {
    for (const std::u16string prefix : {u"http://", u"https://"}) {
        if (url.size() > prefix.size() && ContainsNoCase(url.substr(0, prefix.size()), prefix)) {
            return true;
        }
    }
    return false;
}
