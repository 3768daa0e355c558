// Tests of the Chromium backend against the real browser: one browser per
// suite in a host window of the test's main thread, loading the demo
// portal's pages. Every test starts with the client's default answers and
// an empty log.
#pragma once

#include "HostWindow.h"
#include "PortalProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ChromiumEngineTest : public ::testing::Test {
public:
    // Set by the program's environment: why nothing runs, or the engine's
    // cache folder.
    static std::string s_skipReason;
    static std::wstring s_cacheDir;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Loads `url` in the main frame; true once its load has ended.
    bool Load(const std::string& url, int* httpStatus = nullptr);

    static std::unique_ptr<HostWindow> s_host;
    static CefRefPtr<TestClient> s_client;
    static CefRefPtr<CefBrowser> s_browser;
};
