/*
 * Picks the address for a new document: the pending navigation's (kept past an empty document only
 * when it leads to a real page), the shown address for a first empty document, or about:blank.
 */
#include "cef/backend/chromium/DocumentAddress.h"

namespace cefimpl::chromium {

DocumentAddress AddressOfNewDocument(bool emptyDocument,
                                     const std::optional<std::string>& navigating,
                                     const std::string& shown, bool firstDocument) {
    // An about: target never counts as a page, so it is not kept.
    const bool toPage = navigating && navigating->rfind("about:", 0) != 0;
    if (emptyDocument && toPage) return {*navigating, true};
    if (navigating) return {*navigating, false};
    if (emptyDocument && firstDocument && !shown.empty()) return {shown, false};
    return {"about:blank", false};
}

}  // namespace cefimpl::chromium
