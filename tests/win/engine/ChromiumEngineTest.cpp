/*
 * Suite-wide fixture: SetUpTestSuite opens the one browser on about:blank inside a 640 x 480 host
 * window, each test's SetUp resets the shared client, and Load drives navigations through that
 * browser and waits on the client's recorded events.
 */
#include "ChromiumEngineTest.h"

#include "EngineTestSupport.h"

std::string ChromiumEngineTest::s_skipReason;
std::wstring ChromiumEngineTest::s_cacheDir;
std::unique_ptr<HostWindow> ChromiumEngineTest::s_host;
CefRefPtr<TestClient> ChromiumEngineTest::s_client;
CefRefPtr<CefBrowser> ChromiumEngineTest::s_browser;

void ChromiumEngineTest::SetUpTestSuite() {
    // When a skip reason is set, nothing is built here, and SetUp skips every test instead.
    if (!s_skipReason.empty()) return;
    s_host.reset(new HostWindow());
    s_client = new TestClient();
    // A real page needs room to be drawn; the size is of no other concern.
    SetWindowPos(s_host->Handle(), nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
    s_browser = OpenBrowser(s_client, s_host->Handle(), "about:blank");
}

void ChromiumEngineTest::TearDownTestSuite() {
    s_browser = nullptr;
    s_host.reset();
    s_client = nullptr;
}

void ChromiumEngineTest::SetUp() {
    if (!s_skipReason.empty()) GTEST_SKIP() << s_skipReason;
    ASSERT_TRUE(s_browser) << "the suite's browser did not open";
    s_client->ResetAnswers();
    s_client->Clear();
}

bool ChromiumEngineTest::Load(const std::string& url, int* httpStatus) {
    // Clearing first keeps an end left over from an earlier load from satisfying the wait below.
    s_client->Clear();
    s_browser->GetMainFrame()->LoadURL(url);
    ClientEvent ended;
    const bool loaded = s_client->WaitFor(
        "OnLoadEnd", &ended,
        [&](const ClientEvent& e) {
            return e.numbers[1] == 1 && e.texts[1] == CefString(url).ToString16();
        },
        30000);
    if (loaded && httpStatus) *httpStatus = static_cast<int>(ended.numbers[0]);
    return loaded;
}
