/*
 * Looks up an engine text by resource id in the application's string table, and falls back to the
 * built-in English wording when the table has no usable entry for that id.
 */
#include "cef/backend/EngineText.h"

#include "cef/CefResource.h"

#include <windows.h>

namespace cefimpl {
namespace {

// Gives the built-in English wording for each known engine text id. Any other id yields an empty
// string.
const wchar_t* EnglishText(unsigned id) {
    switch (id) {
        case IDS_CEF_PAGE_RECOVERING:
            return L"The page has crashed and is being loaded again...";
        case IDS_CEF_BROWSER_RESTARTING:
            return L"The browser has ended and is being started again...";
        case IDS_CEF_PAGE_CRASHED:
            return L"The page has crashed again. Click here to try once more.";
        case IDS_CEF_BROWSER_ENDED:
            return L"The browser has ended. Click here to start it again.";
        case IDS_CEF_PAGE_NOT_OPENED:
            return L"The page could not be opened. Click here to try again.";
        case IDS_CEF_BROWSER_START_ENDED:
            return L"The browser ended as soon as it started. Click here to try again.";
        case IDS_CEF_BROWSER_START_SILENT:
            return L"The browser did not answer in time. Click here to try again.";
        default:
            return L"";
    }
}

}  // namespace

std::wstring EngineText(unsigned id) {
    // Length 0 asks for a pointer to the resource's own text, which is not
    // terminated: the returned length bounds it.
    const wchar_t* text = nullptr;
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
    // The text counts as found only when the length is positive and the pointer was filled in.
    // LoadStringW returns 0 for an id the table lacks, and the English wording is used then.
    if (length > 0 && text) return std::wstring(text, length);
    return EnglishText(id);
}

}  // namespace cefimpl
