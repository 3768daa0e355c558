#include "cef/backend/chromium/ChromiumBackend.h"

#include "cef/CefResource.h"
#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/Utf8Codec.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/chromium/ChromiumDownload.h"
#include "cef/backend/chromium/ChromiumPage.h"
#include "cef/backend/chromium/FileDialogThread.h"
#include "cef/backend/chromium/HotKeyMirror.h"
#include "cef/backend/chromium/PanelAgentScript.h"
#include "cef/backend/chromium/CookieParams.h"
#include "cef/backend/chromium/JsonField.h"
#include "cef/backend/chromium/SuggestedFileName.h"

#include <cstdio>
#include <filesystem>

namespace cefimpl::chromium {
namespace {

// How long a browser whose pipe closed has to end before it is left to
// end by itself (Windows: ended).
constexpr unsigned kQuitWaitMs = 5000;

std::optional<UtcTime> ExpiryOf(const CefCookie& cookie) {
    if (!cookie.has_expires) return std::nullopt;
    const CefTime& t = cookie.expires;
    return UtcTime{t.year, t.month, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}

}  // namespace

std::unique_ptr<ChromiumBackend> ChromiumBackend::Start(
    const std::wstring& wanted, const std::wstring& cacheDir, bool inspectionPort,
    std::vector<std::u16string> browserSwitches, std::string& error,
    ChromiumProcess::Failure& failure, bool panelWindows) {
    failure = ChromiumProcess::Failure::kNoBrowser;
    std::wstring program = ChromiumProcess::FindBrowser(wanted, error);
    if (program.empty()) return nullptr;
    std::unique_ptr<ChromiumBackend> backend(
        new ChromiumBackend(program, cacheDir, inspectionPort));
    backend->m_process.SetBrowserSwitches(std::move(browserSwitches));
    if (panelWindows) backend->UsePanelWindows();
    backend->Subscribe();
    if (!backend->m_process.Begin(program, cacheDir, inspectionPort)) {
        failure = backend->m_process.LastFailure();
        error = backend->m_process.Error();
        return nullptr;
    }
    // Until it answers, the browser is as good as gone: pages wait for it.
    backend->m_lost = true;
    backend->m_firstStart = true;
    failure = ChromiumProcess::Failure::kNone;
    return backend;
}

void ChromiumBackend::EngineRunning() {
    // Posted before any browser of the application's: each finds the
    // start under way.
    ThreadRegistry::Post(TID_UI, [this] {
        REQUIRE_UI_THREAD();
        if (!m_relauncher.Start(&ChromiumBackend::FirstStartMain, this)) Relaunched(false);
    });
}

DWORD WINAPI ChromiumBackend::FirstStartMain(void* self) {
    auto* backend = static_cast<ChromiumBackend*>(self);
    std::string error;
    const bool started = backend->Connect(backend->m_process.Connect(), error);
    if (!started) {
        fprintf(stderr, "engine: the Chromium backend cannot start: %s\n", error.c_str());
        fflush(stderr);
    }
    ThreadRegistry::Post(TID_UI, [backend, started] { backend->Relaunched(started); });
    return 0;
}

void ChromiumBackend::UsePanelWindows() {
    std::string error = "the browser is not a Unix program under Wine";
    std::unique_ptr<PanelAgent> agent;
    if (ChromiumProcess::UnderWine() && !ChromiumProcess::IsWindowsImage(m_program))
        agent = PanelAgent::Start(m_cacheDir + L"\\panel-agents", error);
    if (!agent) {
        fprintf(stderr, "engine: panels show pictures of their pages, not Chromium's windows: %s\n",
                error.c_str());
        fflush(stderr);
        return;
    }
    // Wine sees no key while Chromium's window has the keyboard: the
    // program's hot keys are grabbed on the display too.
    agent->OnHotKey([](int id) { HotKeyMirror::Fire(id); });
    PanelAgent* grabber = agent.get();
    m_windows = std::make_shared<PanelWindows>(m_connection, std::move(agent));
    std::weak_ptr<PanelWindows> windows = m_windows;
    HotKeyMirror::Install([windows, grabber](int id, UINT modifiers, UINT key, bool registered) {
        // The agent lives as long as the panel windows do.
        auto alive = windows.lock();
        if (!alive) return;
        const std::string command =
            registered ? GrabCommand(id, modifiers, key) : UngrabCommand(id);
        if (!command.empty()) grabber->Send(command);
    });
    m_process.SetDisplay({PanelWindows::ApplicationPage()});
}

void ChromiumBackend::Subscribe() {
    m_connection.OnLost([this](const std::string& reason) {
        fprintf(stderr, "engine: Chromium is gone (%s)\n", reason.c_str());
        fflush(stderr);
        ConnectionLost();
    });
    m_connection.Session().On("Target.targetInfoChanged", {}, [this](const nlohmann::json& e) {
        TargetInfoChanged(ObjectField(e, "targetInfo"));
    });
    m_popups->Subscribe();
    if (m_windows) m_windows->Subscribe();
    m_connection.Session().On("Browser.downloadWillBegin", {}, [this](const nlohmann::json& e) {
        ThreadRegistry::Post(TID_UI, [this, e] { DownloadWillBegin(e); });
    });
    m_connection.Session().On("Browser.downloadProgress", {}, [this](const nlohmann::json& e) {
        ThreadRegistry::Post(TID_UI, [this, e] { DownloadProgress(e); });
    });
}

bool ChromiumBackend::Launch(std::string& error) {
    return Connect(m_process.Start(m_program, m_cacheDir, m_inspectionPort), error);
}

bool ChromiumBackend::Connect(std::unique_ptr<DevToolsPipe> pipe, std::string& error) {
    if (!pipe) {
        error = m_process.Error();
        return false;
    }
    m_stagingDir = m_process.OwnFolder(L"chromium-downloads");
    if (!m_connection.Open(std::move(pipe))) {
        error = "the browser's pipe cannot be read: " + m_connection.Error();
        return false;
    }
    CdpResponse discover = m_connection.Call("Target.setDiscoverTargets", {{"discover", true}});
    if (!discover.ok) {
        error = "the browser refuses to report its targets: " + discover.errorMessage;
        m_connection.Close();
        return false;
    }
    CdpResponse targets = m_connection.Call("Target.getTargets");
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (targets.ok) {
            m_startTarget.Found(targets.result);
        } else {
            m_startTarget.Clear();
        }
    }
    AllowDownloads();
    if (m_windows && !m_windows->Connected(error)) {
        m_connection.Close();
        return false;
    }
    return true;
}

std::string ChromiumBackend::TakeStartTarget() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_startTarget.Take();
}

ChromiumBackend::~ChromiumBackend() { Shutdown(); }

void ChromiumBackend::Shutdown() {
    std::map<int, std::shared_ptr<ChromiumPage>> pages;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pages.swap(m_pages);
    }
    // The engine's threads have ended: nobody would hear the user's answer.
    FileDialogThread::CancelAll();
    // A browser being started is given up and its thread waited for: it
    // must not come up after the pipe is closed for good.
    if (m_relauncher.Started()) m_process.Abandon();
    m_relauncher.Join();
    // Ending before the first start's thread ran: nobody took its process up.
    m_process.LetGoOfPendingStart();
    for (auto& entry : pages) entry.second->Close();
    // Asked first, the browser closes as a player's would, its cookies and
    // caches written out; it also quits when its pipe closes, which frees
    // the profile for the next client.
    if (m_connection.IsOpen()) m_connection.Call("Browser.close", {}, {}, kQuitWaitMs);
    if (!m_connection.Close(kQuitWaitMs)) {
        fprintf(stderr, "engine: Chromium did not end within %u ms of its pipe's close\n",
                kQuitWaitMs);
        fflush(stderr);
    }
    m_process.Reap(kQuitWaitMs);
}

std::shared_ptr<ChromiumPage> ChromiumBackend::PageOf(int browserId) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto page = m_pages.find(browserId);
    return page == m_pages.end() ? nullptr : page->second;
}

std::vector<std::shared_ptr<ChromiumPage>> ChromiumBackend::AllPages() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::shared_ptr<ChromiumPage>> pages;
    for (auto& entry : m_pages) pages.push_back(entry.second);
    return pages;
}

// ---- Browsers --------------------------------------------------------------------------

void ChromiumBackend::BrowserCreated(BrowserHostImpl& browser) {
    auto page = std::make_shared<ChromiumPage>(m_connection, &browser, m_popups, m_windows);
    bool lost;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pages[browser.Id()] = page;
        lost = m_lost;
    }
    if (lost) {
        // Held while the first start runs: it opens every page it finds.
        if (!m_firstStart) page->BrowserLost(m_relauncher.Started(), LostText());
        return;
    }
    if (!browser.ExistingPage().empty()) {
        m_popups->Shown(browser.ExistingPage(), browser.Id());
        return;
    }
    page->Open(std::string(), TakeStartTarget());
}

void ChromiumBackend::ShowPopupTarget(int browserId, const std::string& targetId) {
    ThreadRegistry::Post(TID_UI, [this, browserId, targetId] {
        if (auto page = PageOf(browserId)) page->Open(targetId);
    });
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
    m_popups->BrowserGone(browser.Id());
}

bool ChromiumBackend::ReloadIgnoringCache(BrowserHostImpl& browser) {
    REQUIRE_UI_THREAD();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Without a browser, loading the address again is what brings it back.
        if (m_lost) return false;
    }
    auto page = PageOf(browser.Id());
    return page && page->ReloadIgnoringCache();
}

void ChromiumBackend::Navigate(BrowserHostImpl& browser, int frameIndex, const CefString& url) {
    REQUIRE_UI_THREAD();
    bool lost;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        lost = m_lost;
    }
    // A load asked for after the browser has gone, a reload most often,
    // is what brings it back; the page loads it once the browser is there.
    if (lost) {
        // A frame's load has no frame to go to on the new browser: the
        // panel shows what it showed.
        Relaunch(frameIndex == 0 ? browser.Id() : 0, url.ToString());
        return;
    }
    if (auto page = PageOf(browser.Id())) page->Navigate(frameIndex, url.ToString());
}

// ---- A new browser in place of one that has gone ----------------------------------------

void ChromiumBackend::ConnectionLost() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lost = true;
    }
    if (m_windows) m_windows->Lost();
    if (!ThreadRegistry::Post(TID_UI, [this] { BrowserLost(); })) {
        for (auto& page : AllPages()) page->BrowserLost(false);
    }
}

void ChromiumBackend::BrowserLost() {
    REQUIRE_UI_THREAD();
    DropDownloads();
    if (m_relauncher.Started()) return;  // ended while being started: that start reports
    const bool again = m_recovery.Failed(GetTickCount64());
    for (auto& page : AllPages()) page->BrowserLost(again, LostText());
    if (again) Relaunch(0, std::string());
}

void ChromiumBackend::Relaunch(int askingBrowserId, const std::string& url) {
    REQUIRE_UI_THREAD();
    if (askingBrowserId) m_asked[askingBrowserId] = url;
    if (m_relauncher.Started()) return;
    // The old targets died with their browser; nothing of theirs may reach
    // the new one.
    m_popups->Clear();
    for (auto& page : AllPages()) {
        page->Close();
        page->BrowserLost(true, LostText());
    }
    if (!m_relauncher.Start(&ChromiumBackend::RelaunchMain, this)) Relaunched(false);
}

DWORD WINAPI ChromiumBackend::RelaunchMain(void* self) {
    auto* backend = static_cast<ChromiumBackend*>(self);
    backend->m_connection.Close(1000);
    backend->m_process.Reap(1000);
    std::string error;
    const bool started = backend->Launch(error);
    if (started) {
        fprintf(stderr, "engine: Chromium started again\n");
    } else {
        fprintf(stderr, "engine: Chromium cannot be started again: %s\n", error.c_str());
    }
    fflush(stderr);
    // The engine may be ending meanwhile: its shutdown waits for this
    // thread, and nothing is left to reopen.
    ThreadRegistry::Post(TID_UI, [backend, started] { backend->Relaunched(started); });
    return 0;
}

void ChromiumBackend::Relaunched(bool started) {
    REQUIRE_UI_THREAD();
    m_relauncher.Join();  // it has just posted
    std::map<int, std::string> asked;
    asked.swap(m_asked);
    if (m_firstStart && !started) m_startFailure = m_process.LastFailure();
    m_firstStart = false;
    if (!started) {
        for (auto& page : AllPages()) page->BrowserLost(false, LostText());
        return;
    }
    m_startFailure = ChromiumProcess::Failure::kNone;
    std::vector<std::pair<std::shared_ptr<ChromiumPage>, std::string>> reopened;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lost = false;
        for (auto& entry : m_pages) {
            CefRefPtr<BrowserHostImpl> browser = entry.second->Browser();
            auto page = std::make_shared<ChromiumPage>(m_connection, browser, m_popups, m_windows);
            entry.second = page;
            auto wanted = asked.find(entry.first);
            reopened.emplace_back(
                page, wanted != asked.end() ? wanted->second : browser->MainUrl().ToString());
        }
    }
    // Every panel comes back with what it showed; one that asked for a page
    // meanwhile loads that.
    for (auto& [page, url] : reopened) {
        page->Open(std::string(), TakeStartTarget());
        if (!url.empty()) page->Navigate(0, url);
    }
}

unsigned ChromiumBackend::LostText() const {
    // A browser that never came says why, in the words the application
    // uses for a start that fails at once.
    switch (m_startFailure) {
        case ChromiumProcess::Failure::kNone:
            return IDS_CEF_BROWSER_ENDED;
        case ChromiumProcess::Failure::kEndedAtOnce:
            return IDS_CEF_BROWSER_START_ENDED;
        default:
            return IDS_CEF_BROWSER_START_SILENT;
    }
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

void ChromiumBackend::BodyChanged(BrowserHostImpl& browser, int frameIndex, const CefString& name,
                                  const CefString& value) {
    REQUIRE_UI_THREAD();
    if (auto page = PageOf(browser.Id())) page->SetBodyAttribute(frameIndex, name, value);
}

void ChromiumBackend::TargetInfoChanged(const nlohmann::json& info) {
    const std::string targetId = StringField(info, "targetId");
    for (auto& page : AllPages()) {
        if (page->TargetId() == targetId) {
            page->TargetInfoChanged(StringField(info, "title"), StringField(info, "url"));
        }
    }
}

// ---- Downloads ------------------------------------------------------------------------------

void ChromiumBackend::AllowDownloads() {
    std::error_code failed;
    // What an earlier run left half done is of no use to anybody.
    std::filesystem::remove_all(std::filesystem::path(m_stagingDir), failed);
    std::filesystem::create_directories(std::filesystem::path(m_stagingDir), failed);
    const std::string folder = ChromiumProcess::BrowserPathOf(m_stagingDir);
    CdpResponse allowed = m_connection.Call(
        "Browser.setDownloadBehavior",
        {{"behavior", "allowAndName"}, {"downloadPath", folder}, {"eventsEnabled", true}});
    if (failed || folder.empty() || !allowed.ok) {
        // Pages still work; their downloads do not start.
        fprintf(stderr, "engine: downloads are off (%s)\n",
                failed ? failed.message().c_str() : allowed.errorMessage.c_str());
        fflush(stderr);
    }
}

std::shared_ptr<ChromiumPage> ChromiumBackend::PageWithFrame(const std::string& frameId) {
    for (auto& page : AllPages()) {
        if (page->HasFrame(frameId)) return page;
    }
    return nullptr;
}

void ChromiumBackend::ForgetFinishedDownloads() {
    for (auto it = m_downloads.begin(); it != m_downloads.end();) {
        it = it->second->IsOver() ? m_downloads.erase(it) : std::next(it);
    }
}

void ChromiumBackend::DropDownloads() {
    REQUIRE_UI_THREAD();
    std::map<std::string, std::shared_ptr<ChromiumDownload>> downloads;
    downloads.swap(m_downloads);
    // Chromium will say nothing more of them: as far as the client is
    // concerned, they were cancelled.
    for (auto& entry : downloads) entry.second->BrowserEnded();
}

void ChromiumBackend::DownloadWillBegin(const nlohmann::json& params) {
    REQUIRE_UI_THREAD();
    ForgetFinishedDownloads();
    const std::string guid = StringField(params, "guid");
    std::shared_ptr<ChromiumPage> page = PageWithFrame(StringField(params, "frameId"));
    auto cancel = [this, guid] {
        m_connection.Command("Browser.cancelDownload", {{"guid", guid}});
    };
    if (guid.empty() || m_downloads.count(guid)) return;
    if (!page) {
        cancel();  // not one of our browsers' (a target the client never made)
        return;
    }
    const std::u16string name =
        SafeSuggestedFileName(FromUtf8(StringField(params, "suggestedFilename")));
    auto download = std::make_shared<ChromiumDownload>(
        page->Browser(), FromUtf8(StringField(params, "url")), name,
        m_stagingDir + L"\\" + std::wstring(guid.begin(), guid.end()), cancel);
    m_downloads[guid] = download;
    download->Offer();
}

void ChromiumBackend::DownloadProgress(const nlohmann::json& params) {
    REQUIRE_UI_THREAD();
    auto found = m_downloads.find(StringField(params, "guid"));
    if (found != m_downloads.end()) {
        found->second->Progress(StringField(params, "state", "inProgress"),
                                static_cast<int64_t>(NumberField(params, "receivedBytes")),
                                static_cast<int64_t>(NumberField(params, "totalBytes")));
    }
    ForgetFinishedDownloads();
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
