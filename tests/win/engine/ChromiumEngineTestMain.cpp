// The engine tests that need the real browser: one engine on the Chromium
// backend for all of them, with its cache in a folder of the run's own. The
// program is also its own engine sub-process, as the client is. Without a
// Chromium to drive, every test is skipped.
#include "ChromiumEngineTest.h"
#include "EngineTestSupport.h"
#include "TestApp.h"

#include "cef/CefProcess.h"
#include "cef/CefTesting.h"
#include "cef/backend/chromium/ChromiumProcess.h"

#include <gtest/gtest.h>

namespace {

class ChromiumEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string missing;
        if (cefimpl::chromium::ChromiumProcess::FindBrowser(L"", missing).empty()) {
            ChromiumEngineTest::s_skipReason = missing;
            return;
        }
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_cacheDir = std::wstring(temp) + L"plover-chromium-engine-" +
                     std::to_wstring(GetCurrentProcessId());
        CefSettings settings;
        settings.no_sandbox = true;
        settings.multi_threaded_message_loop = true;
        settings.cache_path = m_cacheDir;
        ASSERT_TRUE(cef_initialize(CefMainArgs(GetModuleHandleW(nullptr)), settings, new TestApp(),
                                   nullptr));
        ChromiumEngineTest::s_cacheDir = m_cacheDir;
    }
    void TearDown() override {
        if (m_cacheDir.empty()) return;
        cef_shutdown();
        RemoveTree(m_cacheDir);
    }

private:
    std::wstring m_cacheDir;
};

}  // namespace

int main(int argc, char** argv) {
    // Every test here reads what the engine recorded.
    cef_testing::KeepRecords();
    int code = cef_execute_process(CefMainArgs(GetModuleHandleW(nullptr)), new TestApp(), nullptr);
    if (code >= 0) return code;
    SetEnvironmentVariableW(L"PLOVER_ENGINE_BACKEND", L"chromium");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ChromiumEnvironment);
    return RUN_ALL_TESTS();
}
