// A download on the real browser: offered to the client with the server's
// name, confirmed (or not) by the user in the Save As dialog, reported as it
// goes, and the finished file put where the client and the user said.
#include "ChromiumEngineTest.h"

#include "EngineTestSupport.h"
#include "UnixProcess.h"

#include "cef/backend/chromium/ChromiumProcess.h"

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// What the portal serves as its players' guide.
std::string GuideBytes() {
    std::string bytes;
    char line[128];
    for (int n = 0; n < 6000; ++n) {
        snprintf(line, sizeof line,
                 "Ashgrove players' guide, line %05d: keep to the paths of the ash wood.\n", n);
        bytes += line;
    }
    return bytes;
}

// The Save As dialog a browser of `owner` shows, once it is up.
HWND SaveAsDialogOf(HWND owner) {
    struct Search {
        HWND owner;
        HWND found;
    } search = {owner, nullptr};
    PumpUntil(
        [&] {
            EnumWindows(
                [](HWND window, LPARAM param) {
                    auto* s = reinterpret_cast<Search*>(param);
                    wchar_t name[16] = {};
                    GetClassNameW(window, name, 16);
                    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) ||
                        GetWindow(window, GW_OWNER) != s->owner) {
                        return TRUE;
                    }
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        20000);
    return search.found;
}

// The user presses Save (IDOK) or Cancel.
void Press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class ChromiumDownloadTest : public ChromiumEngineTest {
protected:
    void SetUp() override {
        ChromiumEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m_portal.Running());
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = fs::path(temp) / (L"plover-saved-" + std::to_wstring(GetTickCount64()));
        fs::create_directories(m_folder);
        s_client->downloadFolder = CefString(m_folder.wstring() + L"\\").ToString16();
    }
    void TearDown() override {
        if (!m_folder.empty()) RemoveTree(m_folder.wstring());
    }

    // Starts the guide's download and waits for the client to be asked.
    HWND StartGuide() {
        s_client->Clear();
        s_browser->GetMainFrame()->LoadURL(m_portal.Url("/download/ashgrove-guide.txt"));
        ClientEvent offered;
        if (!s_client->WaitFor("OnBeforeDownload", &offered, nullptr, 30000)) return nullptr;
        EXPECT_EQ(offered.thread, "UI");
        EXPECT_EQ(offered.texts,
                  (std::vector<std::u16string>{
                      u"ashgrove-guide.txt",
                      CefString(m_portal.Url("/download/ashgrove-guide.txt")).ToString16()}));
        return SaveAsDialogOf(s_host->Handle());
    }

    std::vector<ClientEvent> Updates() { return s_client->EventsNamed("OnDownloadUpdated"); }

    bool StagingIsEmpty() {
        std::error_code ignored;
        const fs::path staging = fs::path(s_cacheDir) / L"chromium-downloads";
        return fs::is_empty(staging, ignored);
    }

    PortalProcess m_portal;
    fs::path m_folder;
};

TEST_F(ChromiumDownloadTest, ASavedDownloadIsReportedToTheEndAndLandsWhereChosen) {
    HWND dialog = StartGuide();
    ASSERT_TRUE(dialog) << "no Save As dialog";
    Press(dialog, IDOK);
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto updates = Updates();
            return !updates.empty() && !updates.back().item->IsInProgress();
        },
        30000));

    const std::string expected = GuideBytes();
    const std::vector<ClientEvent> updates = Updates();
    int64_t received = 0;
    for (const ClientEvent& update : updates) {
        EXPECT_EQ(update.thread, "UI");
        EXPECT_TRUE(update.item->IsValid());
        EXPECT_GE(update.item->GetReceivedBytes(), received) << "progress goes forward";
        received = update.item->GetReceivedBytes();
    }
    CefRefPtr<CefDownloadItem> last = updates.back().item;
    EXPECT_TRUE(last->IsComplete());
    EXPECT_FALSE(last->IsCanceled());
    EXPECT_EQ(last->GetPercentComplete(), 100);
    EXPECT_EQ(last->GetReceivedBytes(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(last->GetTotalBytes(), static_cast<int64_t>(expected.size()));
    const fs::path saved = m_folder / L"ashgrove-guide.txt";
    EXPECT_EQ(last->GetFullPath().ToWString(), saved.wstring());
    EXPECT_EQ(FileBytes(saved), expected);
    EXPECT_TRUE(StagingIsEmpty()) << "the finished file was moved, not copied";
}

TEST_F(ChromiumDownloadTest, ACancelledDialogCancelsTheDownload) {
    HWND dialog = StartGuide();
    ASSERT_TRUE(dialog) << "no Save As dialog";
    // While the user thinks, the engine's threads go on.
    EXPECT_TRUE(Load(m_portal.Url("/bbs")));
    EXPECT_TRUE(IsWindowVisible(dialog));
    s_client->Clear();
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto updates = Updates();
            return !updates.empty() && updates.back().item->IsCanceled();
        },
        30000));
    EXPECT_FALSE(Updates().back().item->IsInProgress());
    EXPECT_FALSE(Updates().back().item->IsComplete());
    EXPECT_EQ(Updates().size(), 1u) << "only how it ended: the user never chose a place";
    EXPECT_FALSE(fs::exists(m_folder / L"ashgrove-guide.txt"));
    EXPECT_TRUE(PumpUntil([&] { return StagingIsEmpty(); }, 10000)) << "nothing is left behind";
    // The browser goes on: its page still loads.
    EXPECT_TRUE(Load(m_portal.Url("/login")));
}

// The browser dies with a download in flight (staged, the user still in the
// Save As dialog): Chromium says nothing more of it, so the client hears it
// cancelled at once and its partial file goes; the browser comes back by
// itself for the next page.
TEST_F(ChromiumDownloadTest, ADownloadInFlightWhenTheBrowserDiesIsDropped) {
    if (!cefimpl::chromium::ChromiumProcess::UnderWine()) GTEST_SKIP() << "ends a Unix browser";
    HWND dialog = StartGuide();
    ASSERT_TRUE(dialog) << "no Save As dialog";
    s_client->Clear();
    const std::string profile =
        cefimpl::chromium::ChromiumProcess::BrowserPathOf(s_cacheDir + L"\\chromium-profile");
    // Through sh: pkill started by Wine would see its own name as Z:\... and
    // take itself for pgrep.
    ASSERT_TRUE(StartUnixProcess(L"Z:\\bin\\sh -c \"pkill -KILL -f user-data-dir=" +
                                 CefString(profile).ToWString() + L"\""));
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto updates = Updates();
            return !updates.empty() && updates.back().item->IsCanceled();
        },
        30000))
        << "the download still counts as going on";
    EXPECT_FALSE(Updates().back().item->IsInProgress());
    Press(dialog, IDCANCEL);
    EXPECT_TRUE(PumpUntil([&] { return StagingIsEmpty(); }, 10000)) << "nothing is left behind";
    EXPECT_TRUE(Load(m_portal.Url("/login"))) << "no browser came back";
}

}  // namespace
