#include "services/UpdateFlow.h"

#include "afx/WideText.h"
#include "text/TextCodec.h"
#include "res/resource.h"
#include "services/DownloadName.h"
#include "services/DownloadRequest.h"
#include "handles/UniqueHandle.h"
#include "services/HttpDownloadThread.h"
#include "services/StderrLine.h"
#include "services/UpdateRules.h"
#include "services/WriteAt.h"

// Generated at configure time from the operator's key file, if one was named.
#include "UpdatePublicKey.h"

#include <cassert>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// The manifest is a few hundred bytes; a larger file is not read whole.
constexpr DWORD kMaxManifestBytes = 1u << 20;

std::wstring TempPath() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length <= MAX_PATH ? length : 0);
}

std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH);
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

// The executable's version words (major * 65536 + minor, build * 65536 +
// revision); false when it has no readable version resource.
bool ModuleVersion(DWORD* high, DWORD* low) {
    const std::wstring exe = ModulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, info.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        length != sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    *high = fixed->dwFileVersionMS;
    *low = fixed->dwFileVersionLS;
    return true;
}

// At most `limit` + 1 bytes of the file, so that a larger one is told apart.
bool ReadLimited(const wchar_t* path, DWORD limit, std::string* bytes) {
    UniqueHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    bytes->resize(static_cast<size_t>(limit) + 1);
    DWORD total = 0;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), &(*bytes)[total], limit + 1 - total, &read, nullptr))
            return false;
        total += read;
        if (read == 0 || total == limit + 1) break;
    }
    bytes->resize(total);
    return true;
}

// Cuts the file (made when absent) to `length` bytes.
bool CutTo(const wchar_t* path, LONGLONG length) {
    UniqueHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER at;
    at.QuadPart = length;
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

// -1 when the file's size cannot be read.
LONGLONG FileSize(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Utf8Of(const CString& text) { return Utf16ToUtf8(ToU16(text.Str())); }

std::unique_ptr<DownloadRequest> NewRequest(int id, int type, HWND window) {
    auto request = std::make_unique<DownloadRequest>();
    request->id = id;
    request->type = type;
    request->notifyWindow = window;
    return request;
}
}  // namespace

UpdateFlow::UpdateFlow(std::vector<uint8_t> publicKey)
    : m_publicKey(std::move(publicKey)), m_uiThread(GetCurrentThreadId()) {}

UpdateFlow::~UpdateFlow() = default;

std::vector<uint8_t> UpdateFlow::EmbeddedPublicKey() {
    return std::vector<uint8_t>(kEmbeddedUpdateKey, kEmbeddedUpdateKey + kEmbeddedUpdateKeySize);
}

void UpdateFlow::AssertUiThread() const {
    assert(GetCurrentThreadId() == m_uiThread && "the update flow belongs to the UI thread");
}

CString UpdateFlow::DownloadFile(const CString& objectPath) {
    const auto name = DownloadName::SafeFromObjectPath(ToU16(objectPath.Str()));
    if (!name) return CString();
    const std::wstring temp = TempPath();
    if (temp.empty()) return CString();
    return CString(temp + ToWide(*name));
}

// ---- Starting ---------------------------------------------------------------

int UpdateFlow::CheckForUpdate(const GameConfig* game, int serverIndex) {
    AssertUiThread();
    if (!game || serverIndex < 0 ||
        static_cast<size_t>(serverIndex) >= game->updateServers.size()) {
        return 0;
    }
    // Seeded once per run, so that runs spread over the package sources.
    srand(GetTickCount() ^ GetCurrentProcessId());
    const UpdateServer& server = game->updateServers[static_cast<size_t>(serverIndex)];
    StartDownload(UpdateRules::kManifestDownload,
                  CString(ToWide(UpdateRules::ManifestObjectPath(server))),
                  CString(ToWide(server.host)), UpdateRules::kUpdatePort, 0);
    return 1;
}

int UpdateFlow::StartDownload(int id, const CString& path, const CString& host, int port,
                              int rangeStart) {
    AssertUiThread();
    if (m_downloads.count(id)) return -1;
    const CString file = DownloadFile(path);
    if (file.IsEmpty()) {
        // The name comes from the manifest, which anyone on the way can
        // change: it may only name a file in the temporary directory.
        StderrLine("update: refused to download " + Utf8Of(path) +
                   ": its name is not a plain file name");
        return -1;
    }
    // An older, longer file of the same name must leave no tail.
    if (rangeStart == 0) CutTo(file, 0);
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CHttpDownloadThread), THREAD_PRIORITY_NORMAL,
                                        0, CREATE_SUSPENDED);
    if (!thread) return -1;
    thread->ResumeThread();
    auto start = NewRequest(id, kRequestStart, m_window);
    start->tag = UpdateRules::kDownloadTag;
    start->host = host;
    start->paths.push_back(path);
    start->port = port;
    start->rangeStart = rangeStart;
    m_downloads[id] = thread;
    m_writeFailed.erase(id);
    auto grow = NewRequest(id, kRequestGrowBuffer, m_window);
    grow->bufferSize = UpdateRules::kPackageBufferSize;
    PostDownloadRequest(thread->m_nThreadID, std::move(start));
    PostDownloadRequest(thread->m_nThreadID, std::move(grow));
    return 0;
}

BOOL UpdateFlow::IsUpToDate(const CString& manifestPath) {
    AssertUiThread();
    std::string bytes;
    // Read by its wide name: a temporary folder outside the ANSI code page
    // (a user name in another script) still updates.
    if (ReadLimited(manifestPath, kMaxManifestBytes, &bytes)) m_manifest.ParseManifestText(bytes);
    if (!GetModuleHandleW(nullptr)) return TRUE;
    DWORD high = 0;
    DWORD low = 0;
    // Without a version of its own the client cannot tell an update from a
    // downgrade, so it stays as it is.
    if (!ModuleVersion(&high, &low)) return TRUE;
    return !UpdateRules::IsOutOfDate(high, low, m_manifest.major, m_manifest.minor);
}

// ---- Events -----------------------------------------------------------------

void UpdateFlow::OnDownloadEvent(const DownloadEvent& event) {
    AssertUiThread();
    if (event.tag != UpdateRules::kDownloadTag) return;
    const bool package = event.id == UpdateRules::kPackageDownload;
    switch (event.type) {
        case kEventHeaders:
            if (event.code == kCodeOk) {
                // The body starts at this offset; whatever the file holds
                // beyond it (a transfer that restarts from byte 0 after a
                // server ignored the range) goes.
                const CString file = DownloadFile(event.path);
                if (!file.IsEmpty() && !CutTo(file, event.position)) m_writeFailed.insert(event.id);
            }
            break;
        case kEventBufferFull:
            WritePiece(event, DownloadFile(event.path));
            break;
        case kEventRangeDone: {
            const CString file = DownloadFile(event.path);
            if (file.IsEmpty()) break;
            WritePiece(event, file);
            if (event.id == UpdateRules::kManifestDownload) StartPackageDownload(file);
            if (package) PackageComplete(event, file);
            break;
        }
        case kEventFinished:
            m_downloads.erase(event.id);
            break;
        case kEventConnect:
            // The manifest's host being unreachable at start-up is no news
            // for the player; the package's host going away is.
            if (event.code == kCodeNoConnection) DownloadEnded(event.id, package);
            break;
        case kEventReadFailed:
            if (event.code == kCodeReconnectFailed) DownloadEnded(event.id, true);
            break;
        default:
            break;
    }
}

void UpdateFlow::WritePiece(const DownloadEvent& event, const CString& file) {
    if (file.IsEmpty() || event.buffered <= 0) return;
    const int failed = WriteAt(file, event.buffer, static_cast<UINT>(event.buffered),
                               static_cast<LONGLONG>(event.position) - event.buffered);
    // A disk that is full keeps the package from ever counting as complete.
    if (failed) m_writeFailed.insert(event.id);
}

void UpdateFlow::DownloadEnded(int id, bool failed) {
    // The thread has ended without event 6.
    m_downloads.erase(id);
    if (failed) TellDownloadFailed();
}

void UpdateFlow::TellDownloadFailed() { AfxMessageBox(IDS_DOWNLOAD_FAILED, MB_OK); }

void UpdateFlow::StartPackageDownload(const CString& manifestFile) {
    if (IsUpToDate(manifestFile)) return;
    const std::vector<UpdateServer>& items = m_manifest.manifestItems;
    if (items.empty()) return;
    m_item = items[UpdateRules::PickSource(rand(), items.size())];
    if (!m_publicKey.empty() &&
        !UpdateRules::HexBytes(Utf16ToUtf8(m_item.signature), UpdateRules::kSignatureBytes)) {
        StderrLine("update: the manifest's package " + Utf16ToUtf8(m_item.file) +
                   " carries no signature, which this client requires; not downloaded");
        return;
    }
    StartDownload(UpdateRules::kPackageDownload,
                  CString(ToWide(UpdateRules::PackageObjectPath(m_item))),
                  CString(ToWide(m_item.host)), UpdateRules::kUpdatePort, 0);
}

void UpdateFlow::PackageComplete(const DownloadEvent& event, const CString& file) {
    if (m_writeFailed.count(event.id)) {
        RefusePackage(file, "could not be written whole");
        TellDownloadFailed();
        return;
    }
    const LONGLONG size = FileSize(file);
    if (event.end <= 0 || size != event.end) {
        RefusePackage(file, "is " + std::to_string(size) + " bytes, not the " +
                                std::to_string(event.end) + " the server announced");
        TellDownloadFailed();
        return;
    }
    PackageCheckJob job;
    job.path = file.Str();
    job.announcedDigest = Utf16ToUtf8(m_item.sha256);
    job.signature = Utf16ToUtf8(m_item.signature);
    job.major = m_manifest.major;
    job.minor = m_manifest.minor;
    job.publicKey = m_publicKey;
    m_checkedFile = file;
    if (!m_check.Start(std::move(job), m_window, WM_PACKAGE_CHECKED)) {
        RefusePackage(file, "cannot be checked: no thread for it");
    }
}

void UpdateFlow::OnPackageChecked() {
    AssertUiThread();
    if (!m_check.Running()) return;
    const PackageCheckResult result = m_check.Finish();
    if (result.accepted) {
        m_packagePath = m_checkedFile;
    } else {
        // Never start a package that is not the one the operator released.
        RefusePackage(m_checkedFile, result.reason);
    }
}

void UpdateFlow::RefusePackage(const CString& file, const std::string& reason) {
    DeleteFileW(file);
    StderrLine("update: the package " + Utf8Of(file) + " " + reason + "; deleted");
}

// ---- Exit -------------------------------------------------------------------

int UpdateFlow::LaunchUpdater() {
    AssertUiThread();
    // A check that has not reported yet still decides.
    if (m_check.Running()) OnPackageChecked();
    if (m_packagePath.IsEmpty()) return 0;
    const std::wstring exe = ModulePath();
    const std::wstring temp = TempPath();
    if (temp.empty()) return 0;
    const std::u16string package = ToU16(m_packagePath.Str());
    const std::wstring updater = ToWide(UpdateRules::UpdaterPath(ToU16(temp), package));
    CopyFileW(m_packagePath, updater.c_str(), FALSE);
    const std::wstring line =
        ToWide(UpdateRules::UpdaterCommandLine(GetCurrentProcessId(), package, ToU16(exe)));
    std::vector<wchar_t> commandLine(line.begin(), line.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(updater.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup,
                       &process)) {
        UniqueHandle thread(process.hThread), running(process.hProcess);
        ::ResumeThread(thread.get());
    }
    return 1;
}
