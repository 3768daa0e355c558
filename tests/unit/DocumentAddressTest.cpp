// The address a frame shows for each new document Chromium reports.
#include "cef/backend/chromium/DocumentAddress.h"

#include <gtest/gtest.h>

namespace {

using cefimpl::chromium::AddressOfNewDocument;

// The first four fields are AddressOfNewDocument's inputs. url and keepsNavigation are what it
// must return.
struct Case {
    const char* what;
    bool emptyDocument;
    // The URL a navigation in progress is headed to, or nullopt when none is.
    std::optional<std::string> navigating;
    std::string shown;
    bool firstDocument;
    std::string url;
    bool keepsNavigation;
};

TEST(DocumentAddress, AnEmptyDocumentOnTheWayNeverHidesWhereTheFrameIs) {
    const std::string login = "http://127.0.0.1/login";
    // An empty document arriving while a navigation to another URL is under way reports that URL
    // and keeps the navigation. An empty document nobody navigated to shows about:blank, unless it
    // is the frame's first document and an address is already shown.
    const Case cases[] = {
        {"a navigation's own document", false, login, "about:blank", false, login, false},
        {"a new process's empty document before it", true, login, "about:blank", false, login,
         true},
        {"the same after a crash, the old page still shown", true, login, login, false, login,
         true},
        {"a navigation to an empty page", true, std::string("about:blank"), login, false,
         "about:blank", false},
        {"a new browser's first document", true, std::nullopt, "about:blank", true, "about:blank",
         false},
        {"a new frame's first document", true, std::nullopt, "", true, "about:blank", false},
        {"a page opened again after its browser died", true, std::nullopt, login, true, login,
         false},
        {"a later empty document nobody navigated to", true, std::nullopt, login, false,
         "about:blank", false},
        {"a document written by the page itself", false, std::nullopt, login, false, "about:blank",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call takes only the flags and strings, so every case is independent of the others.
        const auto address =
            AddressOfNewDocument(c.emptyDocument, c.navigating, c.shown, c.firstDocument);
        EXPECT_EQ(address.url, c.url);
        EXPECT_EQ(address.keepsNavigation, c.keepsNavigation);
    }
}

}  // namespace
