// ClientApp: the switches of every process, the sub-process split and the
// browsers it creates for host windows.
#include "BrowserTest.h"
#include "cef/CefCommandLine.h"
#include "cef/CefTask.h"
#include "handles/UniqueHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Exact argv tokens the tests look for. The comparison in Positions is whole-token, so a switch
// with a value attached would not count as a match.
const CefString kWebSecurity("--disable-web-security");
const CefString kGpuCompositing("--disable-gpu-compositing");

// Returns each index in argv whose token equals arg exactly, in increasing order. Its size
// therefore counts duplicates, and back() is the last occurrence.
std::vector<size_t> Positions(CefRefPtr<CefCommandLine> commandLine, const CefString& arg) {
    std::vector<size_t> found;
    const std::vector<CefString> argv = commandLine->GetArgv();
    for (size_t i = 0; i < argv.size(); ++i) {
        if (argv[i] == arg) found.push_back(i);
    }
    return found;
}

// Builds a separate command line from text, so recorded or reported strings can be inspected
// without touching the process's global command line.
CefRefPtr<CefCommandLine> Parse(const CefString& text) {
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    commandLine->InitFromString(text);
    return commandLine;
}

// Both switches present, web security's first.
void ExpectSwitchesInOrder(CefRefPtr<CefCommandLine> commandLine) {
    // A failed ASSERT here returns from this void helper before GetArgv is called on a null
    // command line.
    ASSERT_TRUE(commandLine);
    const auto security = Positions(commandLine, kWebSecurity);
    const auto compositing = Positions(commandLine, kGpuCompositing);
    // On failure the whole command line is streamed, so the log shows what was actually received.
    ASSERT_FALSE(security.empty()) << commandLine->GetCommandLineString().ToString();
    ASSERT_FALSE(compositing.empty()) << commandLine->GetCommandLineString().ToString();
    // Compares last occurrences. With duplicates, for example security at 2 and 4 and compositing
    // at 3 and 5, the check is 4 < 5, so only the order of the last appended pair decides.
    EXPECT_LT(security.back(), compositing.back());
}

// ---- A child process of this executable -----------------------------------

struct ShownWindows {
    // Id of the process whose visible top-level windows are collected.
    DWORD processId;
    // Points at the caller's list, which keeps growing across repeated enumerations.
    std::vector<HWND>* windows;
};

// EnumWindows callback that adds a window once, and only if it belongs to the target process and
// is visible. The find stops duplicates, because RunSelf enumerates on every poll. Returning TRUE
// lets the enumeration cover all top-level windows.
BOOL CALLBACK CollectShownWindow(HWND window, LPARAM param) {
    auto* shown = reinterpret_cast<ShownWindows*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const bool known =
        std::find(shown->windows->begin(), shown->windows->end(), window) != shown->windows->end();
    if (owner == shown->processId && IsWindowVisible(window) && !known) {
        shown->windows->push_back(window);
    }
    return TRUE;
}

// Result of RunSelf. If CreateProcessW fails, the caller sees these defaults: not ended, exit code
// STILL_ACTIVE, and no windows.
struct ChildRun {
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    std::vector<HWND> shownWindows;
};

// Runs this executable with `arguments`, looking for visible windows of it
// while it runs. (Wine delivers no out-of-context window events from other
// processes, so the windows are polled; a window that blocks, such as a
// message box, keeps the process from ending and fails the run too.)
ChildRun RunSelf(const std::wstring& arguments) {
    // Path of the running test executable, so the child is this same binary with new arguments.
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // The path is quoted so that a space in it does not split argv[0].
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ChildRun run;
    // CreateProcessW may write into its command-line buffer, so the writable storage of a
    // std::wstring is passed.
    if (!CreateProcessW(exe, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return run;
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);
    ShownWindows shown{info.dwProcessId, &run.shownWindows};
    // Each poll first collects any newly visible windows, then tests the process handle with a
    // zero timeout. PumpUntil's result tells whether the handle was signalled before PumpUntil
    // gave up.
    run.ended = PumpUntil([&] {
        EnumWindows(CollectShownWindow, reinterpret_cast<LPARAM>(&shown));
        return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    });
    // A child still running after the wait is terminated, so it does not outlive the test.
    if (!run.ended) TerminateProcess(process.get(), 1);
    GetExitCodeProcess(process.get(), &run.exitCode);
    return run;
}

// Makes the client handler of `app` late, as a slow engine UI thread would.
class LateContext : public CefTask {
public:
    explicit LateContext(CefRefPtr<ClientApp> app) : m_app(app) {}
    // Runs on the thread it was posted to. The 200 ms sleep holds back OnContextInitialized, so a
    // CreateBrowser call made in the meantime comes first.
    void Execute() override {
        Sleep(200);
        m_app->OnContextInitialized();
    }

private:
    // Holds a reference, so the app lives at least as long as the posted task.
    CefRefPtr<ClientApp> m_app;
    IMPLEMENT_REFCOUNTING(LateContext);
};

// GetTempPathW returns the folder with a trailing backslash, so name is appended directly.
std::wstring TempFile(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

// Reads the whole file as bytes. A missing file gives an empty string, which the caller treats as
// "no report written".
std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// ---- Switches --------------------------------------------------------------

TEST(ClientAppCommandLine, AppendsBothSwitchesInEveryProcessTypeEvenWhenPresent) {
    struct Case {
        const char* processType;
        const char* commandLine;
    };
    // An empty type stands for the browser process. The last two cases already carry one or both
    // switches, and both must still be appended, with no deduplication.
    const Case cases[] = {
        {"", "client.exe"},
        {"renderer", "client.exe --type=renderer"},
        {"gpu-process", "client.exe --type=gpu-process --disable-web-security"},
        {"utility", "client.exe --type=utility --disable-web-security --disable-gpu-compositing"},
    };
    CefRefPtr<ClientApp> app = new ClientApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CefRefPtr<CefCommandLine> commandLine = Parse(c.commandLine);
        std::vector<CefString> before = commandLine->GetArgv();
        app->OnBeforeCommandLineProcessing(c.processType, commandLine);
        std::vector<CefString> after = commandLine->GetArgv();
        // Exactly two tokens are added. For example, the utility case goes from 4 tokens to 6.
        ASSERT_EQ(after.size(), before.size() + 2);
        // The original tokens stay in place as a prefix, so the new pair sits at the end in fixed
        // order.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        EXPECT_EQ(after[before.size()], kWebSecurity);
        EXPECT_EQ(after[before.size() + 1], kGpuCompositing);
    }
}

TEST_F(BrowserTest, BrowserProcessCommandLineCarriesBothSwitches) {
    ExpectSwitchesInOrder(CefCommandLine::GetGlobalCommandLine());
}

TEST_F(BrowserTest, RenderProcessCommandLineCarriesBothSwitches) {
    // Reads records from engine start, so a render process that began before this test is still
    // counted.
    RecordCursor all(RecordCursor::kFromEngineStart);
    const auto started = all.WaitForCount("render-started", 0, 1);
    ASSERT_FALSE(started.empty());
    for (const auto& record : started) {
        ASSERT_GE(record.fields.size(), 2u);
        // fields[1] holds the render process's command-line string. It is parsed again here, and
        // every started render process is checked.
        ExpectSwitchesInOrder(Parse(record.fields[1]));
    }
}

// ---- Sub-processes ----------------------------------------------------------

TEST_F(BrowserTest, GpuSubProcessEndsWithZeroWithoutWindowAndTheBrowserGoesOn) {
    // Runs this executable as a GPU sub-process. It must exit on its own with 0 and show no
    // window, and SyncUi then confirms that this process's browser still responds.
    const ChildRun run = RunSelf(L"--type=gpu-process");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.shownWindows.empty());
    SyncUi();
}

TEST_F(BrowserTest, SubProcessAppendsSwitchesItAlreadyHas) {
    const std::wstring report = TempFile(L"ashgrove_subprocess_cmdline.txt");
    // Any report left from an earlier run is deleted first, so an empty read means this child
    // wrote nothing.
    DeleteFileW(report.c_str());
    // The child already carries both switches and is asked to write its final command line into
    // the report file.
    const ChildRun run = RunSelf(
        L"--type=gpu-process --disable-web-security --disable-gpu-compositing "
        L"--report-command-line=\"" +
        report + L"\"");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string text = ReadFile(report);
    ASSERT_FALSE(text.empty()) << "the sub-process did not report its command line";
    CefRefPtr<CefCommandLine> commandLine = Parse(text);
    // Two of each shows that the appended pair came after the existing pair, with nothing
    // deduplicated.
    EXPECT_EQ(Positions(commandLine, kWebSecurity).size(), 2u) << text;
    EXPECT_EQ(Positions(commandLine, kGpuCompositing).size(), 2u) << text;
    ExpectSwitchesInOrder(commandLine);
    DeleteFileW(report.c_str());
}

// ---- Browsers for host windows ------------------------------------------------

TEST_F(BrowserTest, BrowserRequestedRightAfterEngineStartReportsToItsHost) {
    // The fixture's own browser must have announced itself through the after-created message. That
    // message is sent from another thread, with the browser id in wParam and the browser in
    // lParam.
    const HostMessage& arrival = Arrival();
    ASSERT_EQ(arrival.message, WM_BROWSER_AFTERCREATED);
    EXPECT_TRUE(arrival.crossThread);
    EXPECT_EQ(static_cast<int>(arrival.wParam), m_id);
    EXPECT_EQ(arrival.browserId, m_id);
    // The browser window is parented directly to the host window.
    EXPECT_EQ(GetParent(m_browser->GetHost()->GetWindowHandle()), Host().Handle());
}

TEST_F(BrowserTest, BrowserRequestedBeforeTheClientHandlerExistsStillReportsToItsHost) {
    // A separate ClientApp whose context initialization is delayed by LateContext on the UI
    // thread.
    CefRefPtr<ClientApp> app = new ClientApp();
    ASSERT_TRUE(CefPostTask(TID_UI, new LateContext(app)));
    TestHost host;
    const RECT rect = {0, 0, 200, 100};
    // This call happens while the posted task still sleeps, so the request comes before the client
    // handler exists and must still lead to a browser for the host.
    ASSERT_TRUE(app->CreateBrowser(host.Handle(), rect, L"about:blank"));
    EXPECT_TRUE(PumpUntil([&] { return host.Browser() != nullptr; }));
    host.ReleaseBrowser();
}

TEST_F(BrowserTest, CreateBrowserMakesAChildWindowFillingTheRectangle) {
    struct Case {
        RECT rect;
        const wchar_t* url;
        const char16_t* expectedUrl;
    };
    // Covers an offset rectangle, an empty rectangle whose zero size must be kept, and a null URL
    // that the engine must record as empty.
    const Case cases[] = {
        {{10, 20, 330, 260}, L"about:blank", u"about:blank"},
        {{0, 0, 0, 0}, L"about:blank", u"about:blank"},
        {{0, 0, 120, 80}, nullptr, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CefString(c.expectedUrl).ToString());
        TestHost host;
        ASSERT_TRUE(App().CreateBrowser(host.Handle(), c.rect, c.url));
        ASSERT_TRUE(PumpUntil([&] { return host.Browser() != nullptr; }));
        const int id = host.Browser()->GetIdentifier();
        HWND window = host.Browser()->GetHost()->GetWindowHandle();
        EXPECT_EQ(GetParent(window), host.Handle());
        // Only these bits are required; other style bits may also be set.
        const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & style, style);
        RECT placed;
        GetWindowRect(window, &placed);
        // Maps screen coordinates into the host's client coordinates; the RECT is passed as two
        // POINTs.
        MapWindowPoints(HWND_DESKTOP, host.Handle(), reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, c.rect.left);
        EXPECT_EQ(placed.top, c.rect.top);
        // Compares sizes rather than right and bottom edges. The first case expects 330 - 10 = 320
        // by 260 - 20 = 240.
        EXPECT_EQ(placed.right - placed.left, c.rect.right - c.rect.left);
        EXPECT_EQ(placed.bottom - placed.top, c.rect.bottom - c.rect.top);
        // Engine-side record for this browser id: fields[1] is the parent handle as a decimal
        // number, and fields[2] is the URL that was requested.
        const auto created = m_records.WaitForCount("browser-created", id, 1);
        ASSERT_EQ(created.size(), 1u);
        ASSERT_GE(created[0].fields.size(), 3u);
        EXPECT_EQ(CefString(created[0].fields[1]).ToString(),
                  std::to_string(reinterpret_cast<uintptr_t>(host.Handle())));
        EXPECT_EQ(created[0].fields[2], c.expectedUrl);
        host.ReleaseBrowser();
    }
}
