// The engine backend that has a real Chromium-based browser load and paint
// the pages: the browser runs headless on a profile in the application's
// cache folder, each engine browser is one of its page targets, and one
// DevTools connection carries them all.
//
// A browser that ends under the client is started again by itself, once;
// after a second end soon after, the panels say so and a click on their
// band tries again. The start runs on a thread of its own, so neither the
// engine's UI thread nor the windows it serves wait for it.
//
// The first start goes the same way: Start only does what fails at once
// and starts the process; the wait for its answer runs on that thread
// while the application makes its windows. Browsers made meanwhile are
// held, and open their pages when the browser answers; when it does not,
// their band says why.
#pragma once

#include "cef/backend/EngineBackend.h"
#include "cef/backend/chromium/ChromiumProcess.h"
#include "cef/backend/chromium/DevToolsConnection.h"
#include "cef/backend/chromium/StartTarget.h"
#include "cef/backend/chromium/EnginePopup.h"
#include "cef/backend/chromium/PanelWindows.h"
#include "cef/backend/chromium/RecoveryAllowance.h"
#include "handles/OwnedThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class ChromiumDownload;
class ChromiumPage;

class ChromiumBackend : public EngineBackend {
public:
    // Starts `program`, or when it is empty the browser found installed;
    // null with `error` saying what is missing or what went wrong, and
    // `failure` what kind of failure it was. `inspectionPort`: see
    // DevToolsAccess. `panelWindows`: the panels show Chromium's own
    // windows (PanelWindows) where the display allows, else pictures.
    static std::unique_ptr<ChromiumBackend> Start(const std::wstring& program,
                                                  const std::wstring& cacheDir, bool inspectionPort,
                                                  std::vector<std::u16string> browserSwitches,
                                                  std::string& error,
                                                  ChromiumProcess::Failure& failure,
                                                  bool panelWindows = false);
    ~ChromiumBackend() override;

    const char* Name() const override { return "chromium"; }
    void BrowserCreated(BrowserHostImpl& browser) override;
    void BrowserClosed(BrowserHostImpl& browser) override;
    void Navigate(BrowserHostImpl& browser, int frameIndex, const CefString& url) override;
    bool ReloadIgnoringCache(BrowserHostImpl& browser) override;
    void Paint(BrowserHostImpl& browser, HDC dc, const RECT& client) override;
    void Resized(BrowserHostImpl& browser, int width, int height) override;
    bool HandleInput(BrowserHostImpl& browser, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam, LRESULT& result) override;
    void GlobalFunctions(BrowserHostImpl& browser, int frameIndex,
                         const std::vector<CefString>& names) override;
    void BodyChanged(BrowserHostImpl& browser, int frameIndex, const CefString& name,
                     const CefString& value) override;
    void SetCookie(const CefString& url, const CefCookie& cookie) override;
    bool FrameCounts(BrowserHostImpl& browser, uint64_t& decoded, uint64_t& painted) override;
    void EngineRunning() override;
    void Shutdown() override;

private:
    ChromiumBackend(std::wstring program, std::wstring cacheDir, bool inspectionPort)
        : m_program(std::move(program)),
          m_cacheDir(std::move(cacheDir)),
          m_inspectionPort(inspectionPort),
          m_popups(std::make_shared<EnginePopup>(
              m_connection, [this](int browserId, const std::string& targetId) {
                  ShowPopupTarget(browserId, targetId);
              })) {}
    void Subscribe();
    // Before the browser starts: its windows go into the panels when an X
    // agent can run beside it; else says why and leaves it headless.
    void UsePanelWindows();
    // Starts the browser and connects to it.
    bool Launch(std::string& error);
    // Speaks to the browser at the end of `pipe`.
    bool Connect(std::unique_ptr<DevToolsPipe> pipe, std::string& error);
    // The empty page of a browser just connected, once; empty after that.
    std::string TakeStartTarget();
    // The first start's wait for the browser's answer, on the relaunch thread.
    static DWORD WINAPI FirstStartMain(void* self);
    // UI thread: the band text of a panel whose browser is not there.
    unsigned LostText() const;

    // ---- A new browser in place of one that has gone ----
    // UI thread: starts one on the relaunch thread, unless one is starting;
    // `askingBrowserId`, when not 0, then loads `url` instead of what it showed.
    void Relaunch(int askingBrowserId, const std::string& url);
    static DWORD WINAPI RelaunchMain(void* self);
    // UI thread: every page opened again on the new browser, or told that
    // none came.
    void Relaunched(bool started);
    // Reader thread: the browser ended under us.
    void ConnectionLost();
    // UI thread.
    void BrowserLost();
    std::shared_ptr<ChromiumPage> PageOf(int browserId);
    // The pages as they are now, to work on outside the lock.
    std::vector<std::shared_ptr<ChromiumPage>> AllPages();
    void TargetInfoChanged(const nlohmann::json& info);
    // Any thread: the popup browser shows the window its opener holds.
    void ShowPopupTarget(int browserId, const std::string& targetId);

    // ---- Downloads ----
    // Chromium saves every download into the staging folder, named by its
    // guid, and reports it on the browser's own session.
    void AllowDownloads();
    // UI thread.
    void DownloadWillBegin(const nlohmann::json& params);
    void DownloadProgress(const nlohmann::json& params);
    std::shared_ptr<ChromiumPage> PageWithFrame(const std::string& frameId);
    void ForgetFinishedDownloads();
    // UI thread: the browser took the downloads in flight with it.
    void DropDownloads();

    const std::wstring m_program;
    const std::wstring m_cacheDir;
    const bool m_inspectionPort;
    ChromiumProcess m_process;
    DevToolsConnection m_connection;
    const std::shared_ptr<EnginePopup> m_popups;
    // Set at Start when the panels show Chromium's own windows.
    std::shared_ptr<PanelWindows> m_windows;
    std::mutex m_lock;
    std::map<int, std::shared_ptr<ChromiumPage>> m_pages;
    StartTarget m_startTarget;  // the started browser's empty page, for the first page shown
    bool m_lost = false;
    std::wstring m_stagingDir;  // set at the first start, as the profile is chosen

    // UI thread only.
    OwnedThread m_relauncher;            // the thread starting a new browser
    std::map<int, std::string> m_asked;  // browser id -> what it asked for meanwhile
    RecoveryAllowance m_recovery;
    // Set before the engine's threads start, then UI thread only: the first
    // start has not answered yet; and why it failed, for the band.
    bool m_firstStart = false;
    ChromiumProcess::Failure m_startFailure = ChromiumProcess::Failure::kNone;
    // UI thread only: the downloads not yet over, by guid.
    std::map<std::string, std::shared_ptr<ChromiumDownload>> m_downloads;
};

}  // namespace cefimpl::chromium
