#include "cef/backend/chromium/ImeComposition.h"

#include "cef/backend/Utf8Codec.h"

namespace cefimpl::chromium {
namespace {

nlohmann::json CompositionParams(const std::u16string& text, long caret) {
    const long length = static_cast<long>(text.size());
    if (caret < 0 || caret > length) caret = length;
    return {{"text", ToUtf8(text)}, {"selectionStart", caret}, {"selectionEnd", caret}};
}

}  // namespace

std::optional<nlohmann::json> ImeComposition::Composed(const std::u16string& text, long caret) {
    // An emptied composition stays until the end or the commit that comes
    // next: Windows' input methods empty it just before they commit, and
    // taking it out of the page then would end the page's composition
    // without its text.
    if (text.empty()) return std::nullopt;
    m_composing = true;
    return CompositionParams(text, caret);
}

std::optional<nlohmann::json> ImeComposition::Ended() {
    if (!m_composing) return std::nullopt;
    m_composing = false;
    return CompositionParams(std::u16string(), 0);
}

}  // namespace cefimpl::chromium
