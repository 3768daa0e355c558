// The engine backend that has a real Chromium-based browser load and paint
// the pages: the browser runs headless on a profile in the application's
// cache folder, each engine browser is one of its page targets, and one
// DevTools connection carries them all.
#pragma once

#include "cef/backend/EngineBackend.h"
#include "cef/backend/chromium/ChromiumProcess.h"
#include "cef/backend/chromium/DevToolsConnection.h"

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
    // null with `error` saying what is missing or what went wrong.
    static std::unique_ptr<ChromiumBackend> Start(const std::wstring& program,
                                                  const std::wstring& cacheDir, std::string& error);
    ~ChromiumBackend() override;

    const char* Name() const override { return "chromium"; }
    void BrowserCreated(BrowserHostImpl& browser) override;
    void BrowserClosed(BrowserHostImpl& browser) override;
    void Navigate(BrowserHostImpl& browser, int frameIndex, const CefString& url) override;
    void Paint(BrowserHostImpl& browser, HDC dc, const RECT& client) override;
    void Resized(BrowserHostImpl& browser, int width, int height) override;
    bool HandleInput(BrowserHostImpl& browser, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam, LRESULT& result) override;
    void GlobalFunctions(BrowserHostImpl& browser, int frameIndex,
                         const std::vector<CefString>& names) override;
    void SetCookie(const CefString& url, const CefCookie& cookie) override;
    bool FrameCounts(BrowserHostImpl& browser, uint64_t& decoded, uint64_t& painted) override;
    void Shutdown() override;

private:
    ChromiumBackend(std::wstring program, std::wstring cacheDir)
        : m_program(std::move(program)),
          m_cacheDir(std::move(cacheDir)),
          m_stagingDir(m_cacheDir + L"\\chromium-downloads") {}
    void Subscribe();
    // Starts the browser and connects to it.
    bool Launch(std::string& error);
    // UI thread: a new browser in place of one that has gone, with every
    // page opened again; false, the pages saying so, when it cannot start.
    bool Relaunch(int askingBrowserId);
    std::shared_ptr<ChromiumPage> PageOf(int browserId);
    // The pages as they are now, to work on outside the lock.
    std::vector<std::shared_ptr<ChromiumPage>> AllPages();
    void TargetInfoChanged(const nlohmann::json& info);
    void ConnectionLost();

    // ---- Downloads ----
    // Chromium saves every download into the staging folder, named by its
    // guid, and reports it on the browser's own session.
    void AllowDownloads();
    // UI thread.
    void DownloadWillBegin(const nlohmann::json& params);
    void DownloadProgress(const nlohmann::json& params);
    std::shared_ptr<ChromiumPage> PageWithFrame(const std::string& frameId);
    void ForgetFinishedDownloads();

    const std::wstring m_program;
    const std::wstring m_cacheDir;
    ChromiumProcess m_process;
    DevToolsConnection m_connection;
    std::mutex m_lock;
    std::map<int, std::shared_ptr<ChromiumPage>> m_pages;
    bool m_lost = false;
    const std::wstring m_stagingDir;
    // UI thread only: the downloads not yet over, by guid.
    std::map<std::string, std::shared_ptr<ChromiumDownload>> m_downloads;
};

}  // namespace cefimpl::chromium
