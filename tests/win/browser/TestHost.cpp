/*
 * A test host window that records every browser message sent to it and replies with results chosen
 * by the test. OnMessage passes the browser message range to OnBrowserMessage. That method decodes
 * wParam and lParam by message type into a HostMessage, writes credentials into authentication
 * requests, appends the record and returns the configured result or 0. The after-created message
 * also stores the browser in m_browser for later use by tests. Reset clears records, results and
 * credential settings between cases.
 */
#include "TestHost.h"

#include "cef/CefValues.h"

#include <algorithm>
#include <cwchar>

namespace {

// Treats the browser messages as one contiguous range from LOADEND to AUTHCREDENTIALS; anything
// outside it returns false from OnMessage.
bool IsBrowserMessage(UINT message) {
    return message >= WM_BROWSER_LOADEND && message <= WM_BROWSER_AUTHCREDENTIALS;
}

// A null pointer becomes an empty string, so callers record nullness separately where it matters.
// The cast relies on wchar_t being 16-bit on Windows.
std::u16string Text(const wchar_t* text) {
    if (!text) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

TestHost::TestHost()
    : TestWindow(L"browser test host", 640, 480, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN) {}

TestHost::~TestHost() { m_browser = nullptr; }

void TestHost::Reset() {
    m_messages.clear();
    m_results.clear();
    m_user.clear();
    m_password.clear();
    m_fillCredentials = false;
    m_fillWithoutTerminator = false;
}

void TestHost::SetCredentials(const std::wstring& user, const std::wstring& password) {
    m_user = user;
    m_password = password;
    m_fillCredentials = true;
}

std::vector<HostMessage> TestHost::MessagesOf(UINT message) const {
    std::vector<HostMessage> found;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(found),
                 [message](const HostMessage& m) { return m.message == message; });
    return found;
}

bool TestHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!IsBrowserMessage(message)) return false;
    result = OnBrowserMessage(message, wParam, lParam);
    return true;
}

LRESULT TestHost::OnBrowserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HostMessage record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    // True when the message was sent from another thread, which the after-created test requires.
    record.crossThread = InSendMessage() != FALSE;
    Decode(record);
    if (message == WM_BROWSER_AUTHCREDENTIALS) {
        auto* request = reinterpret_cast<BrowserAuthRequest*>(wParam);
        record.text = Text(request->host);
        record.text2 = Text(request->realm);
        // Emptiness is noted before FillCredentials writes to the buffers; only the first element
        // of each is checked.
        record.credentialsStartedEmpty = request->user[0] == 0 && request->password[0] == 0;
        FillCredentials(*request);
    }
    m_messages.push_back(record);
    auto result = m_results.find(message);
    // Messages with no configured result answer 0, which the popup, navigation and authentication
    // tests treat as "proceed".
    return result == m_results.end() ? 0 : result->second;
}

void TestHost::Decode(HostMessage& record) {
    const auto* wText = reinterpret_cast<const wchar_t*>(record.wParam);
    switch (record.message) {
        case WM_BROWSER_TITLECHANGE:
        case WM_BROWSER_ADDRESSCHANGE:
        case WM_BROWSER_STATUSMESSAGE:
        case WM_BROWSER_NAMENOTRESOLVED:
        case WM_BROWSER_BEFOREBROWSE:
            record.text = Text(wText);
            record.textWasNull = wText == nullptr;
            break;
        case WM_BROWSER_BEFOREPOPUP:
            record.text = Text(wText);
            record.textWasNull = wText == nullptr;
            record.text2 = Text(reinterpret_cast<const wchar_t*>(record.lParam));
            break;
        case WM_BROWSER_POPGAMEWINDOW: {
            // For this message wParam is a process message. Every argument is read as a string and
            // its type is kept, so tests can check that the arguments really were strings.
            auto* message = reinterpret_cast<CefProcessMessage*>(record.wParam);
            record.messageName = message->GetName().ToString16();
            CefRefPtr<CefListValue> args = message->GetArgumentList();
            for (size_t i = 0; args && i < args->GetSize(); ++i) {
                record.args.push_back(args->GetString(i).ToString16());
                record.argTypes.push_back(args->GetType(i));
            }
            break;
        }
        case WM_BROWSER_AFTERCREATED:
            // lParam carries the browser; a null browser is recorded with id 0.
            m_browser = reinterpret_cast<CefBrowser*>(record.lParam);
            record.browserId = m_browser ? m_browser->GetIdentifier() : 0;
            break;
        case WM_BROWSER_DOWNLOADUPDATED:
            // The download state is copied by value into the record.
            record.download = *reinterpret_cast<const BrowserDownloadState*>(record.wParam);
            break;
        default:
            break;
    }
}

void TestHost::FillCredentials(BrowserAuthRequest& request) const {
    // Writes every element, the last one included, so neither buffer has a terminator.
    if (m_fillWithoutTerminator) {
        std::fill(std::begin(request.user), std::end(request.user), L'u');
        std::fill(std::begin(request.password), std::end(request.password), L'p');
        return;
    }
    if (!m_fillCredentials) return;
    // wcsncpy copies at most kBrowserAuthTextChars - 1 characters, so the last element is never
    // written here, and a shorter text is padded with zeros.
    wcsncpy(request.user, m_user.c_str(), kBrowserAuthTextChars - 1);
    wcsncpy(request.password, m_password.c_str(), kBrowserAuthTextChars - 1);
}
