/*
 * Reads and writes Unicode text on the Windows clipboard, each call opening it through a short
 * retry loop and closing it again before it returns. It also supplies the page script whose result
 * is the text to copy from the browser.
 */
#include "cef/backend/chromium/ClipboardText.h"

#include <cstring>

namespace cefimpl::chromium {
namespace {

// Another program may hold the clipboard for a moment.
bool OpenWithRetry(HWND owner) {
    // Ten tries ten milliseconds apart, so a clipboard held elsewhere costs at most about 100 ms
    // before the call gives up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

std::optional<std::wstring> ClipboardText::Read(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenWithRetry(owner)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The scan stops at the block's size, so text with no terminating NUL is cut at the
            // block's end; a 12-byte block gives at most 6 characters.
            const size_t limit = GlobalSize(data) / sizeof(wchar_t);
            size_t length = 0;
            while (length < limit && chars[length]) ++length;
            text = std::wstring(chars, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool ClipboardText::Write(HWND owner, const std::wstring& text) {
    // Room for the terminating NUL as well: "ab" takes 3 wide characters, 6 bytes.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!data) return false;
    if (void* chars = GlobalLock(data)) {
        std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(data);
    }
    if (!OpenWithRetry(owner)) {
        GlobalFree(data);
        return false;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    const bool taken = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    CloseClipboard();
    // Only when the clipboard refused the block is it still ours to free; once taken, freeing it
    // would leave the clipboard holding freed memory.
    if (!taken) GlobalFree(data);
    return taken;
}

const char* SelectedTextScript() {
    // A frame of another origin throws on contentDocument, and the walk stops at that frame and
    // reads its selection from the document reached so far.
    return R"((() => {
  let doc = document;
  let element = doc.activeElement;
  while (element && element.tagName === "IFRAME") {
    try { doc = element.contentDocument; } catch (e) { break; }
    if (!doc) break;
    element = doc.activeElement;
  }
  if (element && (element.tagName === "INPUT" || element.tagName === "TEXTAREA") &&
      typeof element.selectionStart === "number") {
    if (element.type === "password") return "";
    return element.value.substring(element.selectionStart, element.selectionEnd);
  }
  const selection = doc.getSelection ? doc.getSelection() : null;
  return selection ? String(selection) : "";
})())";
}

}  // namespace cefimpl::chromium
