/*
 * Runs the engine's life in the browser process. Initialize reads the switches, starts the
 * Chromium or test backend, then the IO and UI threads and, if asked, the automation server;
 * Shutdown takes these down again. The atomic state lets Initialize start only from idle and
 * Shutdown act only from running, so each does its work at most once. Browsers can be requested
 * from any thread but are built on the UI thread. The engine keeps the open ones by id and every
 * one made until shutdown, along with the render process hosts; m_mutex guards those maps and the
 * host list.
 */
#include "cef/backend/Engine.h"

#include "cef/backend/AutomationServer.h"
#include "cef/backend/BackendChoice.h"
#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/CommandLineImpl.h"
#include "handles/PumpingWait.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/RenderProcessHost.h"
#include "cef/backend/TestBackend.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/chromium/ChromiumBackend.h"
#include "cef/backend/chromium/ChromiumSwitches.h"
#include "handles/WinsockScope.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cefimpl {
namespace {

// How long shutdown waits for the UI thread to close the browsers, and for
// render processes to end by themselves before they are ended.
constexpr DWORD kCloseWaitMs = 10000;
constexpr DWORD kRenderQuitWaitMs = 2000;

void Say(const std::string& line) {
    fprintf(stderr, "engine: %s\n", line.c_str());
    fflush(stderr);
}

// "--engine-automation=<port>": a decimal port, 0 for any free one.
bool ParsePort(const std::string& text, int& port) {
    // Example: "0" asks for any free port, "70000" passes the text test but fails the range,
    // "123456" and "+80" fail as text.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = atoi(text.c_str());
    return port <= 65535;
}

// The default covers every failure kind not listed.
cef_initialize_failure_t FailureOf(chromium::ChromiumProcess::Failure failure) {
    using Failure = chromium::ChromiumProcess::Failure;
    switch (failure) {
        case Failure::kNoBrowser:
            return CEF_INITIALIZE_NO_BROWSER;
        case Failure::kProfile:
            return CEF_INITIALIZE_PROFILE_FAILED;
        case Failure::kLaunch:
            return CEF_INITIALIZE_BROWSER_REFUSED;
        case Failure::kEndedAtOnce:
            return CEF_INITIALIZE_BROWSER_ENDED;
        case Failure::kNoAnswer:
            return CEF_INITIALIZE_BROWSER_SILENT;
        default:
            return CEF_INITIALIZE_ENGINE_FAILED;
    }
}

std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, path);
    // GetTempPathW returns the length without the terminator when the path fits and a larger count
    // when it does not; either zero or too long falls back to ".\\". The path ends in a backslash,
    // so a folder name can be appended directly.
    return length > 0 && length <= MAX_PATH ? std::wstring(path, length) : std::wstring(L".\\");
}

}  // namespace

Engine& Engine::Get() {
    // Never destroyed: nothing of the engine may run during static destruction.
    static Engine* engine = new Engine();
    return *engine;
}

// ---- Start -----------------------------------------------------------------------

bool Engine::Initialize(const CefSettings& settings, CefRefPtr<CefApp> application) {
    State expected = kIdle;
    // Only from kIdle: a second call while starting or running, or any call after Shutdown (which
    // leaves kStopped), returns false.
    if (!m_state.compare_exchange_strong(expected, kStarting)) return false;
    // Any failure that sets no reason of its own reports this code; StartBackend may replace it.
    m_failure = CEF_INITIALIZE_ENGINE_FAILED;
    if (!ReadSwitches(settings, application)) {
        // Back to idle, so Initialize can be tried again.
        m_state = kIdle;
        return false;
    }
    m_application = application;
    if (!StartBackend(settings)) {
        m_state = kIdle;
        return false;
    }
    bool started = m_ioThread.Start() && m_uiThread.Start();
    // Registered even when a start failed, because Shutdown unregisters both unconditionally.
    ThreadRegistry::Register(TID_IO, &m_ioThread);
    ThreadRegistry::Register(TID_UI, &m_uiThread);
    if (!started || (m_automationPort >= 0 && !StartAutomation())) {
        if (!started) Say("the engine threads could not start");
        // Shutdown acts only from kRunning, so the state is set first to let it tear down what was
        // started; the state then ends as kStopped and the failure code stays engine-failed.
        m_state = kRunning;
        Shutdown();
        return false;
    }
    m_state = kRunning;
    m_failure = CEF_INITIALIZE_OK;
    // The backend is told only once the engine counts as running.
    m_backend->EngineRunning();
    CefRefPtr<CefBrowserProcessHandler> handler =
        application ? application->GetBrowserProcessHandler() : nullptr;
    // The context notice runs on the UI thread, not on the caller's.
    if (handler) ThreadRegistry::Post(TID_UI, [handler] { handler->OnContextInitialized(); });
    return true;
}

bool Engine::ReadSwitches(const CefSettings& settings, CefRefPtr<CefApp> application) {
    CefRefPtr<CefCommandLineImpl> commandLine = CefCommandLineImpl::Global();
    if (settings.command_line_args_disabled) {
        // The command line is reset to the program alone, quoted so a path with spaces stays one
        // argument; the application hook below can still add switches.
        commandLine->InitFromString(L"\"" + commandLine->GetProgram().ToWString() + L"\"");
    }
    if (application) application->OnBeforeCommandLineProcessing(CefString(), commandLine.get());
    BackendChoice choice = BackendChoice::Decide(commandLine.get());
    if (choice.kind == BackendChoice::kUnknown) {
        Say("unknown backend \"" + choice.name + "\" (known: test, chromium)");
        return false;
    }
    // Chromium unless the test backend was named explicitly; an unnamed choice also means
    // Chromium.
    m_wantChromium = choice.kind == BackendChoice::kChromium || !choice.chosenExplicitly;
    m_browserProgram = commandLine->GetSwitchValue("engine-browser").ToWString();
    m_inspectionPort = commandLine->HasSwitch("engine-inspection-port");
    // Room for seven characters; only the exact value "1" turns panel windows on.
    wchar_t panelWindows[8] = L"";
    GetEnvironmentVariableW(L"PLOVER_ENGINE_PANEL_WINDOW", panelWindows, 8);
    m_panelWindows =
        commandLine->HasSwitch("engine-panel-window") || std::wstring(panelWindows) == L"1";
    // Read after the application's hook, which appends the switches.
    m_browserSwitches = chromium::BrowserSwitches(
        [&commandLine](const std::u16string& name) { return commandLine->HasSwitch(name); });
    if (!settings.multi_threaded_message_loop) {
        Say("only the multi-threaded message loop is supported");
        return false;
    }
    // -1 means no automation channel; ParsePort sets 0..65535 otherwise.
    m_automationPort = -1;
    if (commandLine->HasSwitch("engine-automation")) {
        std::string value = commandLine->GetSwitchValue("engine-automation").ToString();
        if (!ParsePort(value, m_automationPort)) {
            Say("bad --engine-automation port \"" + value + "\"");
            return false;
        }
    }
    return true;
}

bool Engine::StartBackend(const CefSettings& settings) {
    m_testBackend = false;
    if (m_wantChromium) {
        std::wstring cacheDir = settings.cache_path.ToWString();
        // Without a cache path, a folder "engine-cache" in the temp folder is used.
        if (cacheDir.empty()) cacheDir = TempFolder() + L"engine-cache";
        std::string error;
        chromium::ChromiumProcess::Failure failure;
        m_backend =
            chromium::ChromiumBackend::Start(m_browserProgram, cacheDir, m_inspectionPort,
                                             m_browserSwitches, error, failure, m_panelWindows);
        if (m_backend) return true;
        m_failure = FailureOf(failure);
        // Pages are the program's whole purpose: without the browser there
        // is nothing to show, and the test backend is no stand-in for it.
        Say("the Chromium backend cannot start: " + error);
        return false;
    }
    m_backend = CreateTestBackend();
    m_testBackend = true;
    return true;
}

bool Engine::StartAutomation() {
    // The channel's client reads the records: only then are they kept.
    RecordLog::Keep();
    m_sockets = std::make_unique<WinsockScope>();
    // A WinsockScope that tests false did not start sockets; it is released at once.
    if (!*m_sockets) {
        m_sockets.reset();
        Say("sockets do not start; no automation channel");
        return false;
    }
    m_automation.reset(new AutomationServer());
    // When the server cannot start, Initialize shuts the whole engine down.
    return m_automation->Start(m_automationPort);
}

// ---- Browsers -----------------------------------------------------------------------

bool Engine::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                           const CefString& url, const CefBrowserSettings& settings, bool isPopup,
                           const std::string& existingPage) {
    if (!IsRunning()) return false;
    // A parent of zero means none; a non-zero one must be a live window.
    if (windowInfo.parent_window && !IsWindow(windowInfo.parent_window)) return false;
    // Atomic increment: ids start at 1, are never reused and are unique across threads.
    int id = ++m_lastBrowserId;
    CefRefPtr<BrowserHostImpl> browser =
        new BrowserHostImpl(id, isPopup, windowInfo, client, settings, existingPage);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Entered in both collections before the post, so FindBrowser finds the browser before
        // Create has run on the UI thread.
        m_browsers[id] = browser;
        m_allBrowsers.push_back(browser);
    }
    if (!browser->PostTo(
            TID_UI, [url](BrowserHostImpl& b) { b.Create(url); }, m_backend->BrowserDelayMs())) {
        // A failed post drops the browser from the open map only; it stays in m_allBrowsers until
        // shutdown.
        OnBrowserClosed(id);
        return false;
    }
    return true;
}

CefRefPtr<BrowserHostImpl> Engine::FindBrowser(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_browsers.find(id);
    return it == m_browsers.end() ? nullptr : it->second;
}

std::vector<int> Engine::BrowserIds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> ids;
    for (const auto& entry : m_browsers) ids.push_back(entry.first);
    return ids;
}

void Engine::OnBrowserClosed(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_browsers.erase(id);
}

void Engine::TrackRenderHost(std::shared_ptr<RenderProcessHost> host) {
    // Ended hosts are collected and removed under the lock but reaped after it is released.
    std::vector<std::shared_ptr<RenderProcessHost>> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& tracked : m_renderHosts) {
            if (tracked->HasEnded()) ended.push_back(tracked);
        }
        m_renderHosts.erase(std::remove_if(m_renderHosts.begin(), m_renderHosts.end(),
                                           [](auto& h) { return h->HasEnded(); }),
                            m_renderHosts.end());
        m_renderHosts.push_back(host);
    }
    for (auto& old : ended) old->Reap(0);
}

// ---- Shutdown ------------------------------------------------------------------------

void Engine::Shutdown() {
    State expected = kRunning;
    if (!m_state.compare_exchange_strong(expected, kStopping)) return;
    // Automation stops first, so no new commands arrive while the engine comes down.
    if (m_automation) m_automation->Stop();
    // Browsers are closed while the UI thread still runs, since the close is posted to it.
    CloseBrowsersOnUiThread();
    m_ioThread.Stop();
    m_uiThread.Stop();
    ThreadRegistry::Unregister(TID_IO);
    ThreadRegistry::Unregister(TID_UI);
    // Render processes are ended after both threads have stopped.
    EndRenderProcesses();
    std::vector<CefRefPtr<BrowserHostImpl>> browsers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out under the lock; the frames are released outside it.
        browsers.swap(m_allBrowsers);
        m_browsers.clear();
    }
    for (auto& browser : browsers) browser->ReleaseFrames();
    browsers.clear();
    m_automation.reset();
    m_application = nullptr;
    // The backend shuts down only after every browser's frames are released and the threads have
    // stopped.
    if (m_backend) m_backend->Shutdown();
    m_backend.reset();
    m_testBackend = false;
    // Sockets go last, after the automation server that used them has been destroyed.
    m_sockets.reset();
    m_state = kStopped;
}

void Engine::CloseBrowsersOnUiThread() {
    std::vector<CefRefPtr<BrowserHostImpl>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_browsers) open.push_back(entry.second);
    }
    // A manual-reset event shared with the posted task, so the handle stays alive even if the wait
    // below times out before the task runs.
    auto done = std::make_shared<UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bool posted = ThreadRegistry::Post(TID_UI, [open, done] {
        for (const auto& browser : open) browser->Close(true);
        SetEvent(done->get());
    });
    // The browser windows are children of the caller's windows: destroying
    // them sends to this thread, so it keeps answering while it waits.
    if (posted && !WaitPumpingSentMessages(done->get(), kCloseWaitMs)) {
        Say("the UI thread did not close the browsers in time");
    }
}

void Engine::EndRenderProcesses() {
    std::vector<std::shared_ptr<RenderProcessHost>> hosts;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hosts.swap(m_renderHosts);
    }
    // Every host is asked to quit before any wait, so they can end together.
    for (auto& host : hosts) host->RequestQuit();
    // One deadline for all hosts. Example: if the first takes 1500 ms, the second may wait at most
    // 500 ms and any later ones 0 ms.
    ULONGLONG deadline = GetTickCount64() + kRenderQuitWaitMs;
    for (auto& host : hosts) {
        ULONGLONG now = GetTickCount64();
        DWORD remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (host->Process()) WaitPumpingSentMessages(host->Process(), remaining);
        // Each host is reaped after its wait, whether or not it ended by itself.
        host->Reap(0);
    }
}

}  // namespace cefimpl
