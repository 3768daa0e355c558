// The application side of updating: the local files of downloads, the
// version check against this executable's version resource (1.0.0.0, as
// the client's), piece writes, the registry of running downloads, what a
// complete package must be before it may be started (its size, every
// write, its digest and, with a key, its signature), what the player is
// told, and the updater hand-off.
#include "services/UpdateFlow.h"
#include "afx/WideText.h"
#include "text/TextCodec.h"
#include "services/UpdateRules.h"
#include "services/WriteAt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
// GetTempPathW returns the length without the terminator, and the path ends in a backslash, so
// names can be appended to it directly.
std::wstring Temp() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length);
}

// Binary mode returns the bytes unchanged; a missing file gives an empty string, which the tests
// read as "nothing written yet".
std::string ReadWhole(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file is truncated, so no part of an earlier, longer content survives.
void WriteWhole(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A key pair made for these tests with tools/update-sign; the signatures
// below are of the package `Package()` bytes.
const char kTestKey[] =
    "38f605350f0d6ff3ee65e0f68601bd465454b74b62c392e51bf90d18d1923eb4"
    "a339ebedd5d71c174efc3e96a40690ba02899de08bde0b8caec8b633ee3646c7";
const char kDigest[] = "ad4ceb3730813ce540ab852a706a19675d6975a9b4a11fb81dadc0da95b108c1";
// For version 65538.196612 by the test key, by another key, and by the test
// key for the older version 65537.0.
const char kGoodSignature[] =
    "cf4b4b284023d17a91d186b1ad790f8a194d21b299869859a22de09d7b70ab4b"
    "d8b73f8aa1b19dbd7acb04cc0fc59a400f6238f7d8aa2b4c0f87da4d15965c50";
const char kOtherKeySignature[] =
    "ed39898257c7b734a376c026140439f53d00b198073245e2c256e8c0cbead42b"
    "0265b2cd9b5b0990df6fe7d4d98cfd1b0c9d0520ada2c91f2a2eb966e13e3ab2";
const char kOlderVersionSignature[] =
    "5f14c9854e5286fa94847365ab234bad565ffaf0db818ac9a7b359d40b11888353d0"
    "6169a122ccdb64dab8eb489eae159b4297470eabe75438078644f2a2d72a";

// 64 is the byte count taken from kTestKey's 128 hex digits.
std::vector<uint8_t> TestKey() { return *UpdateRules::HexBytes(kTestKey, 64); }

// Byte i is (i * 13 + 7) & 0xFF, e.g. 7, 20, 33 for i = 0, 1, 2, so pieces written at the wrong
// offset change the file's content.
std::string Package() {
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + 7) & 0xFF);
    return bytes;
}

// An update flow whose failures are counted instead of shown, reporting to
// a message-only window that hands the package check's message back to it.
// The download threads it starts report there too; their events are left
// alone (these tests feed the flow their own).
class TestFlow : public UpdateFlow {
public:
    // A message-only window is created, its user data is pointed at this flow, and it is handed to
    // the flow with SetWindow, so the package check's message lands in WindowProc.
    explicit TestFlow(std::vector<uint8_t> key = {}) : UpdateFlow(std::move(key)) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &TestFlow::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PloverTestFlow";
        RegisterClassW(&windowClass);  // fails harmlessly once registered
        m_testWindow = CreateWindowExW(0, L"PloverTestFlow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
        // This is set before the flow knows the window, so any message it sends finds the flow
        // behind it.
        SetWindowLongPtrW(m_testWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindow(m_testWindow);
    }
    ~TestFlow() override { DestroyWindow(m_testWindow); }

    // Pumps until the package check has reported; false after 30 s.
    bool WaitChecked() {
        // Cleared first, so a report from an earlier check cannot end this wait.
        m_checked = false;
        const DWORD start = GetTickCount();
        // Subtracting DWORD tick counts stays correct across GetTickCount's wraparound.
        while (!m_checked && GetTickCount() - start < 30000) {
            // This sleeps up to 20 ms or until input arrives, then dispatches everything queued,
            // so the flag is rechecked at least every 20 ms.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        return m_checked;
    }

    // How many times the flow told the player that a download failed.
    int told = 0;

protected:
    void TellDownloadFailed() override { ++told; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TestFlow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Only the package check's message is handled here: the flow's own handler runs first,
        // then the wait is released.
        if (self && message == WM_PACKAGE_CHECKED) {
            self->OnPackageChecked();
            self->m_checked = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_testWindow = nullptr;
    bool m_checked = false;
};

// Every event carries the update tag so the flow treats it as its own; buffer and offsets keep
// DownloadEvent's defaults.
DownloadEvent Event(int id, int type, const wchar_t* path, int code = 0) {
    DownloadEvent event;
    event.id = id;
    event.tag = UpdateRules::kDownloadTag;
    event.type = type;
    event.code = code;
    event.path = path;
    return event;
}

// Feeds `flow` the events of a download of `bytes` for `path`: the headers,
// buffer-loads of `piece` bytes and the last piece with the range's end.
void Deliver(UpdateFlow& flow, int id, const wchar_t* path, const std::string& bytes, int end,
             size_t piece = 65536) {
    DownloadEvent headers = Event(id, kEventHeaders, path);
    headers.end = end;
    flow.OnDownloadEvent(headers);
    // Each event's position counts the bytes delivered so far, its own piece included; e.g. a
    // 150000-byte body in 65536-byte pieces gives positions 65536, 131072 and a last event of
    // 18928 bytes at 150000.
    size_t at = 0;
    while (true) {
        // An empty body still produces one event: its count is 0 and it is the last.
        const size_t count = std::min(piece, bytes.size() - at);
        const bool last = at + count == bytes.size();
        DownloadEvent event = Event(id, last ? kEventRangeDone : kEventBufferFull, path);
        event.buffer = reinterpret_cast<const BYTE*>(bytes.data() + at);
        event.buffered = static_cast<int>(count);
        event.position = static_cast<int>(at + count);
        event.end = end;
        flow.OnDownloadEvent(event);
        at += count;
        if (last) break;
    }
}

const wchar_t kManifestPath[] = L"/u/plover-flow-update.xml";
const wchar_t kPackagePath[] = L"/u/plover-flow-pkg.exe";

// The manifest of version 1.2.3.4 (65538.196612) with one item on a port
// where nothing answers: the flow's own download of the package fails
// quietly beside the events the tests feed it.
std::string Manifest(const std::string& attributes) {
    return R"(<config><game major="65538" minor="196612"><item host="127.0.0.1" path="/u/" )"
           R"(file="plover-flow-pkg.exe" )" +
           attributes + "/></game></config>";
}

// The object path's last segment is plus- and percent-decoded and appended to the temp folder;
// names that would leave the folder, are empty, or are reserved device names (any case, with or
// without an extension) are refused, and an encoded NUL ends the name.
TEST(UpdateFlowTest, ADownloadLandsInTheTemporaryFolderUnderItsDecodedName) {
    const struct {
        const wchar_t* objectPath;
        const wchar_t* name;  // null: refused
    } cases[] = {
        {L"/a/bupdate.xml", L"bupdate.xml"},
        {L"/p/my+setup.exe", L"my setup.exe"},
        {L"/p/%E6%9B%B4%E6%96%B0.exe", L"更新.exe"},
        {L"/p/a%00b.exe", L"a"},
        {L"/p/..%5Cevil.exe", nullptr},
        {L"/p/a%2Fb.exe", nullptr},
        {L"/p/C%3A%5Cevil.exe", nullptr},
        {L"/p/", nullptr},
        {L"/p/CON", nullptr},
        {L"/p/nul.exe", nullptr},
        {L"/p/Com1.exe", nullptr},
        {L"/p/lpt9", nullptr},
    };
    for (const auto& c : cases) {
        const CString file = UpdateFlow::DownloadFile(c.objectPath);
        if (c.name) {
            EXPECT_EQ(file.Str(), Temp() + c.name) << c.objectPath;
        } else {
            EXPECT_TRUE(file.IsEmpty()) << c.objectPath;
        }
    }
}

TEST(UpdateFlowTest, TheManifestVersionIsComparedWithTheExecutables) {
    // FALSE means an update is offered; TRUE means nothing newer was found, which also covers a
    // missing, malformed, negative-free non-numeric or incomplete manifest.
    const struct {
        const char* what;
        const char* manifest;  // null: no file at all
        BOOL upToDate;
    } cases[] = {
        {"1.2.3.4", R"(<config><game major="65538" minor="196612"/></config>)", FALSE},
        {"1.0.0.0", R"(<config><game major="65536" minor="0"/></config>)", TRUE},
        {"1.0.0.1", R"(<config><game major="65536" minor="1"/></config>)", FALSE},
        {"no minor", R"(<config><game major="65536"/></config>)", TRUE},
        {"-1", R"(<config><game major="-1"/></config>)", FALSE},
        {"not numeric", R"(<config><game major="abc"/></config>)", TRUE},
        {"malformed", R"(<config><game major="99">)", TRUE},
        {"missing", nullptr, TRUE},
    };
    // Also from a folder whose name the ANSI code page cannot write.
    const std::wstring foreign = Temp() + L"更新テスト\\";
    // Created before the loop; RemoveDirectoryW at the end succeeds only because the manifest
    // inside it has been deleted.
    CreateDirectoryW(foreign.c_str(), nullptr);
    for (const std::wstring& folder : {Temp(), foreign}) {
        const std::wstring path = folder + L"plover-manifest-test.xml";
        for (const auto& c : cases) {
            // Deleted first, so the missing case really finds no file.
            DeleteFileW(path.c_str());
            if (c.manifest) WriteWhole(path, c.manifest);
            // A fresh flow for each case, so no state from an earlier manifest carries over.
            TestFlow flow;
            EXPECT_EQ(flow.IsUpToDate(CString(path)), c.upToDate) << c.what;
        }
        DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(foreign.c_str());
}

TEST(UpdateFlowTest, PiecesAreWrittenAtTheirOffsetsWithoutTruncating) {
    const std::wstring path = Temp() + L"plover-writeat-test.bin";
    DeleteFileW(path.c_str());
    // Writing 3 bytes at offset 5 into a new file zero-fills offsets 0-4, giving 8 bytes.
    EXPECT_EQ(WriteAt(path.c_str(), "abc", 3, 5), 0);
    EXPECT_EQ(ReadWhole(path), std::string("\0\0\0\0\0abc", 8));
    // A write at offset 0 keeps the bytes beyond it: the length stays 8.
    EXPECT_EQ(WriteAt(path.c_str(), "XY", 2, 0), 0);
    EXPECT_EQ(ReadWhole(path), std::string("XY\0\0\0abc", 8));
    DeleteFileW(path.c_str());
    // A folder cannot be opened as a file: the cause comes back.
    EXPECT_NE(WriteAt(Temp().c_str(), "x", 1, 0), 0);
}

TEST(UpdateFlowTest, AnIdIsStartedOnceAndARefusedNameStartsNothing) {
    TestFlow flow;
    // Nothing listens on port 1: the thread starts and fails, which is all
    // this test needs.
    EXPECT_EQ(flow.StartDownload(11, L"/u/plover-start-test.bin", L"127.0.0.1", 1, 0), 0);
    // A second start with an id that is already running returns -1 and leaves the first one
    // registered.
    EXPECT_EQ(flow.StartDownload(11, L"/u/plover-start-test.bin", L"127.0.0.1", 1, 0), -1);
    // Names that DownloadFile refuses also return -1 and add nothing to the registry.
    EXPECT_EQ(flow.StartDownload(12, L"/u/..%5Cevil.exe", L"127.0.0.1", 1, 0), -1);
    EXPECT_EQ(flow.StartDownload(13, L"/u/AUX.exe", L"127.0.0.1", 1, 0), -1);
    // Only id 11 remains: neither the duplicate nor the refusals added an entry.
    EXPECT_EQ(flow.Downloads().size(), 1u);
    EXPECT_EQ(flow.Downloads().count(11), 1u);
}

TEST(UpdateFlowTest, ADownloadFromTheStartEmptiesAnOlderFileFirst) {
    const std::wstring path = Temp() + L"plover-truncate-test.bin";
    WriteWhole(path, std::string(100, 'o'));
    TestFlow flow;
    // A download started from the beginning empties the existing file at once.
    ASSERT_EQ(flow.StartDownload(13, L"/u/plover-truncate-test.bin", L"127.0.0.1", 1, 0), 0);
    EXPECT_EQ(ReadWhole(path), "");
    // A body that starts again at byte 0 (a server that ignored the range)
    // cuts what the file held beyond it.
    WriteWhole(path, std::string(100, 'o'));
    DownloadEvent restart = Event(13, kEventHeaders, L"/u/plover-truncate-test.bin");
    // Headers whose position keeps its default cut the file to nothing.
    flow.OnDownloadEvent(restart);
    EXPECT_EQ(ReadWhole(path), "");
    restart.position = 40;
    WriteWhole(path, std::string(100, 'o'));
    // With position 40 the file is cut to 40 bytes, keeping what lies before the resumed range.
    flow.OnDownloadEvent(restart);
    EXPECT_EQ(ReadWhole(path), std::string(40, 'o'));
    DeleteFileW(path.c_str());
}

TEST(UpdateFlowTest, AFailedDownloadIsToldAndLeavesTheRegistry) {
    // A read failure or an unanswered package connect tells the player and ends the download; an
    // unanswered manifest connect ends it silently; a single retried read error and a 200 connect
    // do neither.
    const struct {
        const char* what;
        int id;
        int type;
        int code;
        bool told;
        bool ended;
    } cases[] = {
        {"the package host went away", UpdateRules::kPackageDownload, kEventReadFailed, 0x800000,
         true, true},
        {"the manifest host went away", UpdateRules::kManifestDownload, kEventReadFailed, 0x800000,
         true, true},
        {"the package host never answered", UpdateRules::kPackageDownload, kEventConnect, 500, true,
         true},
        {"the manifest host never answered (no news at start-up)", UpdateRules::kManifestDownload,
         kEventConnect, 500, false, true},
        {"one failed read, tried again", UpdateRules::kPackageDownload, kEventReadFailed, 10054,
         false, false},
        {"connected", UpdateRules::kPackageDownload, kEventConnect, 200, false, false},
    };
    // Each case starts its own download, so the id is registered before the failure event arrives.
    for (const auto& c : cases) {
        TestFlow flow;
        ASSERT_EQ(flow.StartDownload(c.id, L"/u/plover-fail-test.bin", L"127.0.0.1", 1, 0), 0);
        flow.OnDownloadEvent(Event(c.id, c.type, L"/u/plover-fail-test.bin", c.code));
        EXPECT_EQ(flow.told, c.told ? 1 : 0) << c.what;
        EXPECT_EQ(flow.Downloads().count(c.id), c.ended ? 0u : 1u) << c.what;
        // Events of another owner are not the flow's.
        DownloadEvent foreign = Event(c.id, c.type, L"/u/plover-fail-test.bin", c.code);
        // Tag 1 is not the update tag, so the flow ignores this event and told stays unchanged.
        foreign.tag = 1;
        flow.OnDownloadEvent(foreign);
        EXPECT_EQ(flow.told, c.told ? 1 : 0) << c.what;
    }
    DeleteFileW((Temp() + L"plover-fail-test.bin").c_str());
}

TEST(UpdateFlowTest, OnlyACompleteCheckedPackageIsKeptForTheUpdater) {
    const std::string package = Package();
    const int total = static_cast<int>(package.size());
    const std::string digest = kDigest;
    // 64 zero digits: well-formed, but not the package's digest.
    const std::string wrongDigest(64, '0');
    // Without a key only a given digest is checked; with a key the signature must be by that key
    // and for the manifest's version; a wrong announced end or a failed write makes the package
    // incomplete, which is told and never checked.
    const struct {
        const char* what;
        bool keyed;
        std::string attributes;
        int announced;     // the range's end the events carry
        bool lockedPiece;  // the second piece cannot be written
        bool kept;
        bool told;
    } cases[] = {
        {"no key, no digest", false, "", total, false, true, false},
        {"no key, its digest", false, "sha256=\"" + digest + "\"", total, false, true, false},
        {"no key, another digest", false, "sha256=\"" + wrongDigest + "\"", total, false, false,
         false},
        {"no key, a signature is not needed", false,
         "signature=\"" + std::string(kOtherKeySignature) + "\"", total, false, true, false},
        {"the server announced more than came", false, "", total + 1, false, false, true},
        {"nothing announced", false, "", 0, false, false, true},
        {"a piece could not be written", false, "", total, true, false, true},
        {"key, signed by it", true, "signature=\"" + std::string(kGoodSignature) + "\"", total,
         false, true, false},
        {"key, signed and with its digest", true,
         "sha256=\"" + digest + "\" signature=\"" + std::string(kGoodSignature) + "\"", total,
         false, true, false},
        {"key, signed by another key", true,
         "signature=\"" + std::string(kOtherKeySignature) + "\"", total, false, false, false},
        {"key, an older version's signature replayed", true,
         "signature=\"" + std::string(kOlderVersionSignature) + "\"", total, false, false, false},
    };
    const std::wstring file = Temp() + L"plover-flow-pkg.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(file.c_str());
        // The manifest is delivered whole, so the flow starts its own package download and
        // registers its id before the test feeds the package events.
        TestFlow flow(c.keyed ? TestKey() : std::vector<uint8_t>());
        const std::string manifest = Manifest(c.attributes);
        Deliver(flow, UpdateRules::kManifestDownload, kManifestPath, manifest,
                static_cast<int>(manifest.size()));
        ASSERT_EQ(flow.Downloads().count(UpdateRules::kPackageDownload), 1u);
        DownloadEvent headers = Event(UpdateRules::kPackageDownload, kEventHeaders, kPackagePath);
        flow.OnDownloadEvent(headers);
        // The package arrives in three events: two halves of 150000 bytes each, then a last event
        // carrying the remaining 0 bytes and the announced end.
        const size_t half = package.size() / 2;
        DownloadEvent first = Event(UpdateRules::kPackageDownload, kEventBufferFull, kPackagePath);
        first.buffer = reinterpret_cast<const BYTE*>(package.data());
        first.buffered = static_cast<int>(half);
        first.position = static_cast<int>(half);
        flow.OnDownloadEvent(first);
        // Held open by another with no sharing, as a virus scanner might:
        // the piece cannot be written.
        HANDLE lock = c.lockedPiece ? CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr,
                                                  OPEN_EXISTING, 0, nullptr)
                                    : INVALID_HANDLE_VALUE;
        DownloadEvent second = first;
        second.buffer = reinterpret_cast<const BYTE*>(package.data() + half);
        second.position = static_cast<int>(2 * half);
        flow.OnDownloadEvent(second);
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        DownloadEvent last = Event(UpdateRules::kPackageDownload, kEventRangeDone, kPackagePath);
        last.buffer = reinterpret_cast<const BYTE*>(package.data() + 2 * half);
        last.buffered = static_cast<int>(package.size() - 2 * half);
        last.position = total;
        // An end of total + 1, or of 0, does not match the 300000 bytes delivered, so the package
        // counts as incomplete.
        last.end = c.announced;
        flow.OnDownloadEvent(last);
        // A package that is not whole is not even checked.
        if (!c.told) {
            // The check reports through WM_PACKAGE_CHECKED, so its outcome can be read only after
            // that message has been pumped.
            EXPECT_TRUE(flow.WaitChecked());
        }
        EXPECT_EQ(flow.told, c.told ? 1 : 0);
        // An empty package path means nothing is handed to the updater.
        EXPECT_EQ(flow.PackagePath().IsEmpty(), !c.kept);
        EXPECT_EQ(Exists(file), c.kept) << "a refused package is deleted";
        if (c.kept) {
            EXPECT_EQ(flow.PackagePath().Str(), file);
            EXPECT_TRUE(ReadWhole(file) == package);
        }
    }
    DeleteFileW(file.c_str());
    DeleteFileW((Temp() + L"plover-flow-update.xml").c_str());
}

TEST(UpdateFlowTest, WithAKeyAnItemWithoutAWellFormedSignatureIsNotEvenDownloaded) {
    const std::string good = kGoodSignature;
    const struct {
        const char* what;
        std::string signature;  // the attribute's value; none when empty
    } cases[] = {
        {"no signature", ""},
        {"cut short", good.substr(2)},
        {"one digit too many", good + "0"},
        {"not hex", std::string(128, 'g')},
    };
    // Each malformed signature is tried both ways: without a key the package download still
    // starts, while with a key the manifest item is refused before any download.
    for (const auto& c : cases) {
        for (const bool keyed : {false, true}) {
            TestFlow flow(keyed ? TestKey() : std::vector<uint8_t>());
            const std::string signature =
                c.signature.empty() ? "" : " signature=\"" + c.signature + "\"";
            const std::string manifest =
                Manifest("sha256=\"" + std::string(kDigest) + "\"" + signature);
            Deliver(flow, UpdateRules::kManifestDownload, kManifestPath, manifest,
                    static_cast<int>(manifest.size()));
            EXPECT_EQ(flow.Downloads().count(UpdateRules::kPackageDownload), keyed ? 0u : 1u)
                << c.what << (keyed ? " with a key" : " without a key");
        }
    }
    DeleteFileW((Temp() + L"plover-flow-update.xml").c_str());
    DeleteFileW((Temp() + L"plover-flow-pkg.exe").c_str());
}

TEST(UpdateFlowTest, TheUpdaterCopyStartsWithTheProcessIdAndBothPaths) {
    TestFlow flow;
    // With no package path set, nothing is launched and 0 comes back.
    EXPECT_EQ(flow.LaunchUpdater(), 0);

    const std::wstring package = Temp() + L"plover-pkg-test.exe";
    // The updater copy is expected in the temp folder, named with an "update" prefix before the
    // package's name.
    const std::wstring updater = Temp() + L"\\updateplover-pkg-test.exe";
    const std::wstring log = Temp() + L"plover-updater-test.log";
    DeleteFileW(log.c_str());
    DeleteFileW(updater.c_str());
    // The fake updater executable is copied in as the package; the environment variable, which the
    // started process inherits, names the file where it writes its arguments.
    ASSERT_TRUE(CopyFileW(TEXT(FAKE_UPDATER_EXE), package.c_str(), FALSE));
    SetEnvironmentVariableW(L"PLOVER_UPDATER_LOG", log.c_str());
    flow.SetPackagePath(package.c_str());
    EXPECT_EQ(flow.LaunchUpdater(), 1);
    std::string line;
    // This polls up to 200 times at 50 ms, about 10 s, until the log has content; a missing log
    // reads as empty.
    for (int wait = 0; wait < 200 && line.empty(); ++wait) {
        Sleep(50);
        line = ReadWhole(log);
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The expected line is a leading space, -u, -p with this process's id, then the package path
    // and this executable's path, each quoted, and a newline; e.g. ` -u -p1234 "C:\T\pkg.exe"
    // "C:\T\tests.exe"`.
    const std::wstring expected = L" -u -p" + std::to_wstring(GetCurrentProcessId()) + L" \"" +
                                  package + L"\" \"" + self + L"\"\n";
    // The log holds UTF-8, so the wide expectation is converted before the comparison.
    EXPECT_EQ(line, Utf16ToUtf8(ToU16(expected)));
    EXPECT_NE(GetFileAttributesW(updater.c_str()), INVALID_FILE_ATTRIBUTES);
    SetEnvironmentVariableW(L"PLOVER_UPDATER_LOG", nullptr);
    Sleep(200);  // the updater has written its line and ended; its copy may go
    DeleteFileW(updater.c_str());
    DeleteFileW(package.c_str());
    DeleteFileW(log.c_str());
}
}  // namespace
