// The Chromium backend's transport against the real browser: started into
// a cache folder of its own, driven over its DevTools pipe (a target, a
// page, script, a picture), ended by closing the pipe. A second browser on
// the same cache folder gets a profile of its own. And the failures a
// client must survive without waiting forever: no browser, a browser that
// ends at once, one that answers nothing.
#include "cef/backend/chromium/Base64.h"
#include "cef/backend/chromium/ChromiumCommandLine.h"
#include "cef/backend/chromium/ChromiumProcess.h"
#include "cef/backend/chromium/DevToolsConnection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace cefimpl::chromium;
using nlohmann::json;

// A cache folder of the test's own, gone afterwards.
class ChromiumTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_cacheDir = std::wstring(temp) + L"plover-chromium-" +
                     std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(GetTickCount64());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_cacheDir), ignored);
    }

    std::wstring m_cacheDir;
};

// Waits for one event of a session, as the backend's handlers would see it.
class EventLatch {
public:
    EventLatch(CdpSession& session, const std::string& method, const std::string& sessionId)
        : m_session(session), m_id(session.On(method, sessionId, [this](const json&) {
              std::lock_guard<std::mutex> hold(m_lock);
              m_seen = true;
              m_changed.notify_all();
          })) {}
    ~EventLatch() { m_session.Off(m_id); }

    bool Wait(unsigned timeoutMs) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_seen; });
    }

private:
    CdpSession& m_session;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_seen = false;
    CdpSession::HandlerId m_id;
};

std::string Text(const CdpResponse& response) {
    return response.ok ? response.result.dump() : "error: " + response.errorMessage;
}

// A page target attached in flat mode: the session id its commands carry.
std::string AttachedPage(DevToolsConnection& connection) {
    const CdpResponse created = connection.Call("Target.createTarget", {{"url", "about:blank"}});
    EXPECT_TRUE(created.ok) << Text(created);
    const CdpResponse attached =
        connection.Call("Target.attachToTarget",
                        {{"targetId", created.result.value("targetId", "")}, {"flatten", true}});
    EXPECT_TRUE(attached.ok) << Text(attached);
    return attached.result.value("sessionId", "");
}

TEST_F(ChromiumTransportTest, DrivesARealBrowserFromStartToClose) {
    std::string notFound;
    const std::wstring browser = ChromiumProcess::FindBrowser(L"", notFound);
    ASSERT_FALSE(browser.empty()) << notFound;
    ChromiumProcess process;
    std::unique_ptr<DevToolsPipe> pipe = process.Start(browser, m_cacheDir);
    ASSERT_TRUE(pipe) << process.Error();
    DevToolsConnection connection;
    ASSERT_TRUE(connection.Open(std::move(pipe))) << connection.Error();

    const std::string page = AttachedPage(connection);
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(connection.Call("Page.enable", json::object(), page).ok);
    {
        EventLatch loaded(connection.Session(), "Page.loadEventFired", page);
        const CdpResponse navigated = connection.Call(
            "Page.navigate", {{"url", "data:text/html,<title>Ashgrove</title><p>six by seven</p>"}},
            page);
        ASSERT_TRUE(navigated.ok) << Text(navigated);
        ASSERT_TRUE(loaded.Wait(10000));
    }

    const CdpResponse evaluated = connection.Call(
        "Runtime.evaluate",
        {{"expression", "document.title + ' ' + 6 * 7"}, {"returnByValue", true}}, page);
    ASSERT_TRUE(evaluated.ok) << Text(evaluated);
    EXPECT_EQ(evaluated.result["result"].value("value", ""), "Ashgrove 42") << Text(evaluated);

    const CdpResponse shot = connection.Call("Page.captureScreenshot", {{"format", "png"}}, page);
    ASSERT_TRUE(shot.ok) << Text(shot).substr(0, 200);
    const std::optional<std::string> png = Base64Decode(shot.result.value("data", ""));
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // No port: nothing announces one in the profile.
    EXPECT_EQ(GetFileAttributesW((process.ProfileDir() + L"\\DevToolsActivePort").c_str()),
              INVALID_FILE_ATTRIBUTES);

    // Closing our end is the browser's end: it closes its own as it quits.
    EXPECT_TRUE(connection.Close(15000)) << "the browser did not end with its pipe";
    const CdpResponse afterwards = connection.Call("Browser.getVersion");
    EXPECT_FALSE(afterwards.ok);
    EXPECT_EQ(afterwards.errorCode, 0);
    EXPECT_FALSE(connection.IsOpen());
}

TEST_F(ChromiumTransportTest, ASecondBrowserOnTheCacheFolderTakesAProfileOfItsOwn) {
    std::string notFound;
    const std::wstring browser = ChromiumProcess::FindBrowser(L"", notFound);
    ASSERT_FALSE(browser.empty()) << notFound;
    auto first = std::make_unique<ChromiumProcess>();
    std::unique_ptr<DevToolsPipe> firstPipe = first->Start(browser, m_cacheDir);
    ASSERT_TRUE(firstPipe) << first->Error();
    ChromiumProcess second;
    std::unique_ptr<DevToolsPipe> secondPipe = second.Start(browser, m_cacheDir);
    ASSERT_TRUE(secondPipe) << second.Error();

    EXPECT_EQ(first->ProfileDir(), m_cacheDir + L"\\chromium-profile");
    EXPECT_EQ(second.ProfileDir(), m_cacheDir + L"\\chromium-profile-2");
    EXPECT_EQ(first->OwnFolder(L"chromium-downloads"), m_cacheDir + L"\\chromium-downloads");
    EXPECT_EQ(second.OwnFolder(L"chromium-downloads"), m_cacheDir + L"\\chromium-downloads-2");
    // Each answers on its own pipe.
    for (auto* pipe : {&firstPipe, &secondPipe}) {
        DevToolsConnection connection;
        ASSERT_TRUE(connection.Open(std::move(*pipe)));
        EXPECT_TRUE(connection.Call("Browser.getVersion").ok);
        EXPECT_TRUE(connection.Close(15000));
    }
    // The shared profile is free again once its client has gone.
    first.reset();
    ChromiumProcess third;
    std::unique_ptr<DevToolsPipe> thirdPipe = third.Start(browser, m_cacheDir);
    ASSERT_TRUE(thirdPipe) << third.Error();
    EXPECT_EQ(third.ProfileDir(), m_cacheDir + L"\\chromium-profile");
    DevToolsConnection connection;
    ASSERT_TRUE(connection.Open(std::move(thirdPipe)));
    EXPECT_TRUE(connection.Close(15000));
}

TEST_F(ChromiumTransportTest, ABrowserThatIsNotThereFailsAtOnce) {
    ChromiumProcess process;
    EXPECT_FALSE(process.Start(L"C:\\no-such-folder\\chrome.exe", m_cacheDir));
    EXPECT_EQ(process.LastFailure(), ChromiumProcess::Failure::kNoBrowser);
    EXPECT_NE(process.Error().find("no browser at C:\\no-such-folder\\chrome.exe"),
              std::string::npos)
        << process.Error();
}

// Only a Windows program gets real handles from CreateProcess; a Unix one
// under Wine gets stack leftovers, which must be neither closed nor waited on.
TEST(ChromiumProcessTest, TellsWindowsProgramsFromOthers) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const struct {
        std::wstring path;
        bool windows;
    } cases[] = {
        {self, true},
        {L"C:\\no-such-folder\\chrome.exe", false},
        {L"C:\\windows", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChromiumProcess::IsWindowsImage(c.path), c.windows)
            << std::string(c.path.begin(), c.path.end());
    }
    if (ChromiumProcess::UnderWine()) {
        EXPECT_FALSE(ChromiumProcess::IsWindowsImage(L"Z:\\bin\\true"));
    }
}

TEST_F(ChromiumTransportTest, AProgramThatEndsAtOnceIsReportedSo) {
    if (!ChromiumProcess::UnderWine()) GTEST_SKIP() << "needs a Unix program that ends at once";
    ChromiumProcess process;
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(process.Start(L"Z:\\bin\\true", m_cacheDir, false, 2000));
    EXPECT_EQ(process.LastFailure(), ChromiumProcess::Failure::kEndedAtOnce) << process.Error();
    EXPECT_NE(process.Error().find("ended as soon as it started"), std::string::npos)
        << process.Error();
    // Tried again while a dying browser might still hold the profile, no longer.
    EXPECT_LT(GetTickCount64() - start, 10000u);
}

// What a start does at once, before any wait: the failures a player is told
// of before a window shows.
TEST_F(ChromiumTransportTest, ABeginFailsAtOnceWhereAStartCannotBegin) {
    // A file where the cache folder would have to be made.
    const std::wstring blocker = m_cacheDir + L"-file";
    UniqueHandle file(CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    file.reset();
    std::string notFound;
    const std::wstring browser = ChromiumProcess::FindBrowser(L"", notFound);
    const struct {
        const char* what;
        std::wstring program, cacheDir;
        ChromiumProcess::Failure failure;
    } cases[] = {
        {"no browser", L"C:\\no-such-folder\\chrome.exe", m_cacheDir,
         ChromiumProcess::Failure::kNoBrowser},
        {"no profile folder", browser, blocker + L"\\cache", ChromiumProcess::Failure::kProfile},
    };
    for (const auto& c : cases) {
        ChromiumProcess process;
        const ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(process.Begin(c.program, c.cacheDir, false)) << c.what;
        EXPECT_EQ(process.LastFailure(), c.failure) << c.what << ": " << process.Error();
        EXPECT_LT(GetTickCount64() - start, 2000u) << c.what;
    }
    DeleteFileW(blocker.c_str());
}

// Whether the launcher's pipe folder is gone from the profile within `waitMs`.
bool PipeFolderGone(const std::wstring& profileDir, unsigned waitMs) {
    const std::wstring pattern =
        profileDir + L"\\" +
        std::wstring(kPipeFolderPrefix,
                     kPipeFolderPrefix + std::char_traits<char16_t>::length(kPipeFolderPrefix)) +
        L"*";
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (;;) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return true;
        FindClose(search);
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
}

// A client that ends while its browser has not answered yet does not wait
// out the browser's patience.
TEST_F(ChromiumTransportTest, AnAbandonedStartGivesUpAtOnce) {
    if (!ChromiumProcess::UnderWine()) GTEST_SKIP() << "the silent browser is a Unix script";
    const std::string fixtures(ENGINE_FIXTURES);
    const std::wstring silent =
        std::wstring(fixtures.begin(), fixtures.end()) + L"\\silent-browser";
    for (unsigned giveUpAfterMs : {0u, 1500u}) {
        ChromiumProcess process;
        ASSERT_TRUE(process.Begin(silent, m_cacheDir, false)) << process.Error();
        const ULONGLONG start = GetTickCount64();
        std::thread giveUp([&process, giveUpAfterMs] {
            Sleep(giveUpAfterMs);
            process.Abandon();
        });
        EXPECT_FALSE(process.Connect(20000)) << "given up after " << giveUpAfterMs << " ms";
        giveUp.join();
        EXPECT_LT(GetTickCount64() - start, giveUpAfterMs + 5000u)
            << "given up after " << giveUpAfterMs << " ms";
        EXPECT_NE(process.LastFailure(), ChromiumProcess::Failure::kNone);
        // However early it was given up, the launcher was let go of rather
        // than left to its patience: it removes its pipe as it ends.
        EXPECT_TRUE(PipeFolderGone(process.ProfileDir(), 5000))
            << "given up after " << giveUpAfterMs << " ms";
    }
}

// The browser's side of a pipe pair, played by the test: our ends are
// overlapped as ChromiumProcess makes them.
struct PipePair {
    UniqueHandle toBrowser, browserReads, fromBrowser, browserWrites;

    PipePair() {
        static int serial = 0;
        const std::wstring name = L"\\\\.\\pipe\\plover-transport-test-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++serial);
        toBrowser.reset(CreateNamedPipeW((name + L"-to").c_str(),
                                         PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr));
        browserReads.reset(CreateFileW((name + L"-to").c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        fromBrowser.reset(
            CreateNamedPipeW((name + L"-from").c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr));
        browserWrites.reset(CreateFileW((name + L"-from").c_str(), GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    }
    std::unique_ptr<DevToolsPipe> Ours() {
        return std::make_unique<DevToolsPipe>(std::move(toBrowser), std::move(fromBrowser));
    }
};

// Waits for one answer handler to run.
struct Heard {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<CdpResponse> response;
    std::optional<std::string> lost;

    CdpSession::ResponseHandler Handler() {
        return [this](const CdpResponse& answer) {
            std::lock_guard<std::mutex> hold(lock);
            response = answer;
            changed.notify_all();
        };
    }
    bool Wait(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), done);
    }
};

TEST(DevToolsConnectionTest, ClosingEndsTheReaderAndFailsWaitingCommands) {
    PipePair pair;
    ASSERT_TRUE(pair.browserReads && pair.browserWrites);
    DevToolsConnection connection;
    ASSERT_TRUE(connection.Open(pair.Ours())) << connection.Error();
    Heard heard;
    connection.Command("Browser.getVersion", json::object(), {}, heard.Handler());
    EXPECT_EQ(connection.Session().PendingCount(), 1u);
    // What went out is one message with its terminator.
    char sent[64] = {};
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(pair.browserReads.get(), sent, sizeof sent, &count, nullptr));
    EXPECT_EQ(std::string(sent, count),
              std::string("{\"id\":1,\"method\":\"Browser.getVersion\",\"params\":{}}\0", 51));

    // The browser says nothing and keeps its end: the reader is blocked in
    // its read, and closing must wake it, not wait for it.
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(connection.Close(500));
    EXPECT_LT(GetTickCount64() - start, 5000u);
    ASSERT_TRUE(heard.Wait([&] { return heard.response.has_value(); }));
    EXPECT_FALSE(heard.response->ok);
    EXPECT_EQ(heard.response->errorCode, 0);
    EXPECT_FALSE(connection.IsOpen());
    // Our end is closed: the browser reads the end of its input.
    EXPECT_FALSE(ReadFile(pair.browserReads.get(), sent, sizeof sent, &count, nullptr));
}

TEST(DevToolsConnectionTest, ABrowserThatGoesIsReportedLostAndItsAnswersStillCount) {
    PipePair pair;
    ASSERT_TRUE(pair.browserReads && pair.browserWrites);
    DevToolsConnection connection;
    Heard heard;
    connection.OnLost([&](const std::string& reason) {
        std::lock_guard<std::mutex> hold(heard.lock);
        heard.lost = reason;
        heard.changed.notify_all();
    });
    ASSERT_TRUE(connection.Open(pair.Ours()));
    connection.Command("Browser.getVersion", json::object(), {}, heard.Handler());
    connection.Command("Target.getTargets");
    // An answer in two pieces; then the browser dies with the second
    // command unanswered.
    const std::string answer = std::string("{\"id\":1,\"result\":{\"product\":\"x\"}}\0", 34);
    DWORD written = 0;
    WriteFile(pair.browserWrites.get(), answer.data(), 10, &written, nullptr);
    WriteFile(pair.browserWrites.get(), answer.data() + 10, 24, &written, nullptr);
    ASSERT_TRUE(heard.Wait([&] { return heard.response.has_value(); }));
    EXPECT_TRUE(heard.response->ok);
    EXPECT_EQ(heard.response->result.value("product", ""), "x");
    pair.browserWrites.reset();
    ASSERT_TRUE(heard.Wait([&] { return heard.lost.has_value(); }));
    EXPECT_NE(heard.lost->find("closed its end"), std::string::npos) << *heard.lost;
    EXPECT_EQ(connection.Session().PendingCount(), 0u);
    EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
