#include "cef/backend/chromium/ChromiumBackend.h"

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/Utf8Codec.h"
#include "cef/backend/chromium/ChromiumPage.h"
#include "cef/backend/chromium/CookieParams.h"

#include <cstdio>

namespace cefimpl::chromium {
namespace {

std::optional<UtcTime> ExpiryOf(const CefCookie& cookie) {
    if (!cookie.has_expires) return std::nullopt;
    const CefTime& t = cookie.expires;
    return UtcTime{t.year, t.month, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}

}  // namespace

std::unique_ptr<ChromiumBackend> ChromiumBackend::Start(const std::wstring& wanted,
                                                        const std::wstring& cacheDir,
                                                        std::string& error) {
    std::wstring program = ChromiumProcess::FindBrowser(wanted, error);
    if (program.empty()) return nullptr;
    std::unique_ptr<ChromiumBackend> backend(new ChromiumBackend(program, cacheDir));
    backend->Subscribe();
    if (!backend->Launch(error)) return nullptr;
    return backend;
}

void ChromiumBackend::Subscribe() {
    m_connection.OnLost([this](const std::string& reason) {
        fprintf(stderr, "engine: Chromium is gone (%s)\n", reason.c_str());
        fflush(stderr);
        ConnectionLost();
    });
    m_connection.Session().On("Target.targetInfoChanged", {}, [this](const nlohmann::json& e) {
        TargetInfoChanged(e.value("targetInfo", nlohmann::json::object()));
    });
}

bool ChromiumBackend::Launch(std::string& error) {
    if (!m_process.Start(m_program, m_cacheDir)) {
        error = m_process.Error();
        return false;
    }
    if (!m_connection.Connect(m_process.Endpoint())) {
        error = "the browser's DevTools port does not answer: " + m_connection.Error();
        return false;
    }
    CdpResponse discover = m_connection.Call("Target.setDiscoverTargets", {{"discover", true}});
    if (!discover.ok) {
        error = "the browser refuses to report its targets: " + discover.errorMessage;
        return false;
    }
    return true;
}

ChromiumBackend::~ChromiumBackend() { Shutdown(); }

void ChromiumBackend::Shutdown() {
    std::map<int, std::shared_ptr<ChromiumPage>> pages;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pages.swap(m_pages);
    }
    for (auto& entry : pages) entry.second->Close();
    m_connection.Close();
    m_process.Close();
}

std::shared_ptr<ChromiumPage> ChromiumBackend::PageOf(int browserId) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto page = m_pages.find(browserId);
    return page == m_pages.end() ? nullptr : page->second;
}

// ---- Browsers --------------------------------------------------------------------------

void ChromiumBackend::BrowserCreated(BrowserHostImpl& browser) {
    auto page = std::make_shared<ChromiumPage>(m_connection, &browser);
    bool lost;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pages[browser.Id()] = page;
        lost = m_lost;
    }
    if (lost) {
        page->BrowserLost();
        return;
    }
    page->Open();
}

void ChromiumBackend::BrowserClosed(BrowserHostImpl& browser) {
    std::shared_ptr<ChromiumPage> page;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_pages.find(browser.Id());
        if (found == m_pages.end()) return;
        page = found->second;
        m_pages.erase(found);
    }
    page->Close();
}

void ChromiumBackend::Navigate(BrowserHostImpl& browser, int frameIndex, const CefString& url) {
    bool lost;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        lost = m_lost;
    }
    // A load asked for after the browser has gone, a reload most often,
    // is what brings it back.
    if (lost && !Relaunch(browser.Id())) return;
    if (auto page = PageOf(browser.Id())) page->Navigate(frameIndex, url.ToString());
}

bool ChromiumBackend::Relaunch(int askingBrowserId) {
    std::map<int, std::shared_ptr<ChromiumPage>> pages;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pages = m_pages;
    }
    // The old targets died with their browser; nothing of theirs may reach
    // the new one.
    for (auto& entry : pages) entry.second->Close();
    m_connection.Close();
    m_process.Close(1000);
    std::string error;
    if (!Launch(error)) {
        fprintf(stderr, "engine: Chromium cannot be started again: %s\n", error.c_str());
        fflush(stderr);
        m_connection.Close();
        for (auto& entry : pages) entry.second->BrowserLost();
        return false;
    }
    fprintf(stderr, "engine: Chromium started again\n");
    fflush(stderr);
    std::vector<std::pair<std::shared_ptr<ChromiumPage>, std::string>> reopened;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lost = false;
        for (auto& entry : pages) {
            CefRefPtr<BrowserHostImpl> browser = entry.second->Browser();
            auto page = std::make_shared<ChromiumPage>(m_connection, browser);
            m_pages[entry.first] = page;
            reopened.emplace_back(page, entry.first == askingBrowserId
                                            ? std::string()
                                            : browser->MainUrl().ToString());
        }
    }
    // Every panel comes back with what it showed; the one that asked
    // loads what it asked for.
    for (auto& [page, url] : reopened) {
        page->Open();
        if (!url.empty()) page->Navigate(0, url);
    }
    return true;
}

bool ChromiumBackend::FrameCounts(BrowserHostImpl& browser, uint64_t& decoded, uint64_t& painted) {
    auto page = PageOf(browser.Id());
    if (!page) return false;
    decoded = page->Surface().FrameCount();
    painted = page->Surface().PaintedCount();
    return true;
}

void ChromiumBackend::Paint(BrowserHostImpl& browser, HDC dc, const RECT& client) {
    if (auto page = PageOf(browser.Id())) {
        page->Paint(dc, client);
    } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
}

void ChromiumBackend::Resized(BrowserHostImpl& browser, int width, int height) {
    if (auto page = PageOf(browser.Id())) page->Resize(width, height);
}

bool ChromiumBackend::HandleInput(BrowserHostImpl& browser, HWND window, UINT message,
                                  WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto page = PageOf(browser.Id());
    return page && page->HandleInput(window, message, wParam, lParam, result);
}

void ChromiumBackend::GlobalFunctions(BrowserHostImpl& browser, int frameIndex,
                                      const std::vector<CefString>& names) {
    std::vector<std::u16string> texts;
    for (const CefString& name : names) texts.push_back(name.ToString16());
    if (auto page = PageOf(browser.Id())) page->OfferFunctions(frameIndex, texts);
}

void ChromiumBackend::TargetInfoChanged(const nlohmann::json& info) {
    const std::string targetId = info.value("targetId", "");
    std::vector<std::shared_ptr<ChromiumPage>> pages;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& entry : m_pages) pages.push_back(entry.second);
    }
    for (auto& page : pages) {
        if (page->TargetId() == targetId) {
            page->TargetInfoChanged(info.value("title", ""), info.value("url", ""));
        }
    }
}

void ChromiumBackend::ConnectionLost() {
    std::vector<std::shared_ptr<ChromiumPage>> pages;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lost = true;
        for (auto& entry : m_pages) pages.push_back(entry.second);
    }
    for (auto& page : pages) page->BrowserLost();
}

// ---- Cookies -------------------------------------------------------------------------------

void ChromiumBackend::SetCookie(const CefString& url, const CefCookie& cookie) {
    CookieFields fields;
    fields.name = cookie.name.ToString16();
    fields.value = cookie.value.ToString16();
    fields.domain = cookie.domain.ToString16();
    fields.path = cookie.path.ToString16();
    fields.secure = cookie.secure;
    fields.httpOnly = cookie.httponly;
    fields.expires = ExpiryOf(cookie);
    fields = AsSentOnTheWire(fields);
    std::optional<nlohmann::json> params = SetCookieParams(fields, url.ToString16());
    if (!params) {
        RecordLog::Add(0, "chromium-cookie", {fields.name, u"unusable"});
        return;
    }
    std::u16string name = fields.name;
    m_connection.Command("Storage.setCookies", {{"cookies", nlohmann::json::array({*params})}}, {},
                         [name](const CdpResponse& answer) {
                             RecordLog::Add(
                                 0, "chromium-cookie",
                                 {name, answer.ok ? u"set" : FromUtf8(answer.errorMessage)});
                         });
}

}  // namespace cefimpl::chromium
