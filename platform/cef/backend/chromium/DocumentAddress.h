// The address a frame shows when Chromium reports a new document in it.
// Chromium names a document only by its script context; the address comes
// from the navigation that led there. Two kinds of empty document come
// between: a new render process first shows one on the way to the
// navigation's own document, and a page opened again (a new browser after
// the old one died) starts on one before its load is sent. Neither is where
// the frame is: a reload in that moment (a crash, a retry from the band)
// must load the address the frame is on its way to, or was on, not an
// empty page.
#pragma once

#include <optional>
#include <string>

namespace cefimpl::chromium {

struct DocumentAddress {
    std::string url;
    // Whether the navigation's address stays for the document that follows.
    bool keepsNavigation = false;
};

// `navigating`: where a navigation of the frame is going, if one is; `shown`:
// the frame's address so far (empty for a new frame); `firstDocument`: no
// document of this page has been reported yet.
DocumentAddress AddressOfNewDocument(bool emptyDocument,
                                     const std::optional<std::string>& navigating,
                                     const std::string& shown, bool firstDocument);

}  // namespace cefimpl::chromium
