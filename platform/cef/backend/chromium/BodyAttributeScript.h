// The script that sets an attribute on the body of a frame's document, as
// the client set it on its own view of that body (a DOM visitor).
//
// Chromium no longer honours the body's old scroll attribute: scroll="no"
// (what the client sets to keep a panel's page from scrolling) also hides
// the document's scroll bars and stops its scrolling by style, for as long
// as the document lives: through its own same-document navigations and a
// body its scripts put in place of the old one. Any other value of scroll
// lets it scroll again. A document whose body is not parsed yet gets the
// attribute once it is.
#pragma once

#include <string>

namespace cefimpl::chromium {

std::string BodyAttributeScript(const std::u16string& name, const std::u16string& value);

}  // namespace cefimpl::chromium
