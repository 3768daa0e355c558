#include "cef/backend/chromium/ChromiumProcess.h"

#include "cef/backend/Utf8Codec.h"
#include "cef/backend/chromium/ChromiumCommandLine.h"
#include "cef/backend/chromium/PipeMessageDecoder.h"
#include "cef/backend/chromium/ProfilePreferences.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace cefimpl::chromium {
namespace {

constexpr wchar_t kProfileFolder[] = L"chromium-profile";
// Written by the browser when it also listens on a port; one left by an
// earlier browser names a dead port.
constexpr wchar_t kPortFile[] = L"DevToolsActivePort";
constexpr wchar_t kLockFile[] = L"plover-client.lock";
// Clients side by side on one cache folder; more than this are refused.
constexpr int kMaxProfiles = 16;
// A browser that ended without a word may have handed its start to one
// still holding the profile: the browser of a client that has just ended,
// which quits within moments. It is tried again for this long.
constexpr unsigned kProfileReleaseMs = 6000;
constexpr unsigned kPollMs = 20;
// How long a client that is ending waits for a launcher it started to open
// its pipe, so as to let it go rather than leave it to its patience.
constexpr unsigned kLetGoMs = 2000;
constexpr int kHelloId = 0;  // below every id the protocol session gives

// ---- Wine -------------------------------------------------------------------------

// Wine's own exports for crossing between Windows and Unix paths; the
// results live on the process heap.
using UnixNameOf = char*(CDECL*)(const wchar_t*);
using DosNameOf = wchar_t*(CDECL*)(const char*);

// Through void*: the export's real type is not GetProcAddress's.
template <typename Function>
Function Kernel32Export(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string UnixPathOf(const std::wstring& windowsPath) {
    auto unixNameOf = Kernel32Export<UnixNameOf>("wine_get_unix_file_name");
    char* name = unixNameOf ? unixNameOf(windowsPath.c_str()) : nullptr;
    if (!name) return std::string();
    std::string path(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

std::wstring DosPathOf(const char* unixPath) {
    auto dosNameOf = Kernel32Export<DosNameOf>("wine_get_dos_file_name");
    wchar_t* name = dosNameOf ? dosNameOf(unixPath) : nullptr;
    if (!name) return std::wstring();
    std::wstring path(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// ---- Files ------------------------------------------------------------------------

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) { return ToUtf8(U16(text)); }

// The file's first few kilobytes; empty when it cannot be read (not yet
// written, or being replaced).
std::string ReadSmallFile(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::string();
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::string();
    return std::string(buffer, read);
}

// The whole file; empty when there is none or it cannot be read.
std::string ReadWholeFile(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20))
        return std::string();
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() &&
        !ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr))
        return std::string();
    text.resize(read);
    return text;
}

// Written beside and moved into place: a browser starting meanwhile never
// reads half a file.
bool WriteWholeFile(const std::wstring& path, const std::string& text) {
    const std::wstring written = path + L".client";
    {
        UniqueHandle file(CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD wrote = 0;
        if (!file ||
            !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) ||
            wrote != text.size())
            return false;
    }
    return MoveFileExW(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::wstring EnvironmentPath(const wchar_t* name) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// Chromium refuses its sandbox to root. Under Wine this program is a Unix
// process as well, and /proc names its user; Windows has no such refusal.
Sandbox SandboxForThisUser() {
    if (!ChromiumProcess::UnderWine()) return Sandbox::kOn;
    const std::string status = ReadSmallFile(DosPathOf("/proc/self/status"));
    const size_t line = status.find("\nUid:");
    if (line == std::string::npos) return Sandbox::kOn;
    std::istringstream ids(status.substr(line + 5));
    unsigned long real = 0, effective = 0;
    ids >> real >> effective;
    return ids && effective == 0 ? Sandbox::kOff : Sandbox::kOn;
}

// This process's environment with `added` in place of variables of the
// same names, as CreateProcessW takes it.
std::vector<wchar_t> EnvironmentWith(const std::vector<std::wstring>& added) {
    std::vector<wchar_t> block;
    auto append = [&block](const std::wstring& entry) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    };
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        bool replaced = false;
        for (const std::wstring& variable : added) {
            replaced = replaced || _wcsnicmp(entry, variable.c_str(), variable.find(L'=') + 1) == 0;
        }
        if (!replaced) append(entry);
    }
    FreeEnvironmentStringsW(strings);
    for (const std::wstring& variable : added) append(variable);
    block.push_back(L'\0');
    return block;
}

// A Unix Chromium keeps crash reports and caches in the user's XDG folders
// whatever its profile; pointed into the profile, everything it writes
// stays in the application's cache folder.
std::vector<wchar_t> UnixBrowserEnvironment(const std::u16string& profile) {
    const std::wstring folder(profile.begin(), profile.end());
    return EnvironmentWith(
        {L"XDG_CONFIG_HOME=" + folder + L"/config", L"XDG_CACHE_HOME=" + folder + L"/cache"});
}

// ---- Where browsers are installed ---------------------------------------------------

std::wstring FindUnixBrowser() {
    static const char* const kPrograms[] = {
        "/usr/bin/chromium",      "/usr/bin/chromium-browser", "/usr/bin/google-chrome-stable",
        "/usr/bin/google-chrome", "/usr/bin/microsoft-edge",
    };
    for (const char* program : kPrograms) {
        const std::wstring path = DosPathOf(program);
        if (!path.empty() && IsFile(path)) return path;
    }
    return std::wstring();
}

std::wstring FindWindowsBrowser() {
    static const wchar_t* const kRoots[] = {L"ProgramFiles", L"ProgramFiles(x86)", L"LocalAppData"};
    static const wchar_t* const kPrograms[] = {
        L"\\Google\\Chrome\\Application\\chrome.exe",
        L"\\Microsoft\\Edge\\Application\\msedge.exe",
        L"\\Chromium\\Application\\chrome.exe",
    };
    for (const wchar_t* program : kPrograms) {
        for (const wchar_t* root : kRoots) {
            const std::wstring folder = EnvironmentPath(root);
            if (!folder.empty() && IsFile(folder + program)) return folder + program;
        }
    }
    return std::wstring();
}

// ---- The pipe's ends -------------------------------------------------------------

// A FIFO made by the launcher, read-write: an open that never blocks, as
// it would for one direction until the other side is open. Null while the
// FIFO is not there yet.
UniqueHandle OpenFifo(const std::wstring& path, DWORD access) {
    return UniqueHandle(CreateFileW(path.c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
}

unsigned MillisecondsLeft(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<unsigned>(deadline - now) : 0;
}

// One pipe of a Windows browser: our overlapped end and the inheritable
// end it gets. A named pipe, as anonymous ones cannot be overlapped.
bool MakeBrowserPipe(bool browserReads, UniqueHandle& ours, UniqueHandle& theirs) {
    static LONG serial = 0;
    const std::wstring name = L"\\\\.\\pipe\\plover-devtools-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(InterlockedIncrement(&serial));
    ours.reset(CreateNamedPipeW(
        name.c_str(),
        (browserReads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
            FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16,
        1 << 16, 0, nullptr));
    if (!ours) return false;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    theirs.reset(CreateFileW(name.c_str(), browserReads ? GENERIC_READ : GENERIC_WRITE, 0,
                             &inheritable, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(theirs);
}

std::u16string HandleNumber(HANDLE handle) {
    const std::string number = std::to_string(reinterpret_cast<uintptr_t>(handle));
    return std::u16string(number.begin(), number.end());
}

}  // namespace

// ---- ChromiumProcess ----------------------------------------------------------------

std::string ChromiumProcess::BrowserPathOf(const std::wstring& path) {
    return UnderWine() ? UnixPathOf(path) : ToUtf8(U16(path));
}

bool ChromiumProcess::UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring ChromiumProcess::FindBrowser(const std::wstring& wanted, std::string& error) {
    std::wstring found;
    if (!wanted.empty()) {
        if (IsFile(wanted)) return wanted;
    } else {
        found = UnderWine() ? FindUnixBrowser() : std::wstring();
        if (found.empty()) found = FindWindowsBrowser();
    }
    if (found.empty()) {
        const std::string where = wanted.empty() ? std::string("found") : "at " + Narrow(wanted);
        error = UnderWine() ? "no Chromium-based browser " + where +
                                  ": install Debian's chromium package (apt-get install chromium), "
                                  "which provides /usr/bin/chromium"
                            : "no Chromium-based browser " + where +
                                  ": install Google Chrome, Microsoft Edge or Chromium";
    }
    return found;
}

bool ChromiumProcess::IsWindowsImage(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    char magic[2] = {};
    DWORD read = 0;
    return ReadFile(file.get(), magic, sizeof magic, &read, nullptr) && read == sizeof magic &&
           magic[0] == 'M' && magic[1] == 'Z';
}

void ChromiumProcess::SetPreferences() const {
    const std::wstring folder = m_profileDir + L"\\Default";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\Preferences";
    if (!WriteWholeFile(file, PreferencesWithClientSettings(ReadWholeFile(file),
                                                            !m_display.applicationPage.empty()))) {
        // The browser still starts, with its own defaults.
        fprintf(stderr, "engine: cannot write the browser's preferences in %s\n",
                Narrow(folder).c_str());
        fflush(stderr);
    }
}

std::wstring ChromiumProcess::OwnFolder(const std::wstring& base) const {
    const std::wstring folder = m_cacheDir + L"\\" + base;
    return m_slot > 1 ? folder + L"-" + std::to_wstring(m_slot) : folder;
}

// ---- Start ------------------------------------------------------------------------

std::unique_ptr<DevToolsPipe> ChromiumProcess::Start(const std::wstring& program,
                                                     const std::wstring& cacheDir,
                                                     bool inspectionPort, unsigned timeoutMs) {
    if (!Begin(program, cacheDir, inspectionPort)) return nullptr;
    return Connect(timeoutMs);
}

bool ChromiumProcess::Begin(const std::wstring& program, const std::wstring& cacheDir,
                            bool inspectionPort) {
    m_failure = Failure::kNone;
    m_error.clear();
    m_program = program;
    m_inspectionPort = inspectionPort;
    if (IsAbandoned()) return Refuse(Failure::kLaunch, "the client is ending");
    if (!IsFile(program)) return Refuse(Failure::kNoBrowser, "no browser at " + Narrow(program));
    if (!m_profileLock && !TakeProfile(cacheDir)) return false;
    DeleteFileW((m_profileDir + L"\\" + kPortFile).c_str());
    return Spawn();
}

std::unique_ptr<DevToolsPipe> ChromiumProcess::Connect(unsigned timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Half the time at most, so that a last try still has room to start.
    const ULONGLONG retryUntil = GetTickCount64() + std::min(timeoutMs / 2, kProfileReleaseMs);
    const std::string seeErrors = UnderWine() ? "; its messages are on standard error" : "";
    for (bool endedBefore = false;; endedBefore = true) {
        std::unique_ptr<DevToolsPipe> pipe = WireUp(deadline);
        if (pipe) pipe->AlsoCancelledBy(m_abandoned.get());
        if (!pipe && endedBefore && !IsAbandoned()) {
            return Fail(Failure::kEndedAtOnce,
                        "the browser ended as soon as it started" + seeErrors);
        }
        if (!pipe) return nullptr;
        switch (SayHello(*pipe, deadline)) {
            case Hello::kAnswered:
                return pipe;
            case Hello::kSilent:
                // Our ends close as the pipe goes: a browser that comes to
                // later reads the end of its input and quits.
                pipe.reset();
                Reap(0);
                if (IsAbandoned()) return Fail(Failure::kLaunch, "the client is ending");
                return Fail(Failure::kNoAnswer, "the browser did not answer within " +
                                                    std::to_string(timeoutMs) + " ms" + seeErrors);
            case Hello::kEnded:
                pipe.reset();
                Reap(1000);
                if (GetTickCount64() >= retryUntil) {
                    return Fail(Failure::kEndedAtOnce,
                                "the browser ended as soon as it started" + seeErrors);
                }
                if (WaitForSingleObject(m_abandoned.get(), 200) == WAIT_OBJECT_0 || !Spawn()) {
                    return Fail(Failure::kEndedAtOnce,
                                "the browser ended as soon as it started" + seeErrors);
                }
                break;
        }
    }
}

bool ChromiumProcess::TakeProfile(const std::wstring& cacheDir) {
    m_cacheDir = cacheDir;
    for (int slot = 1; slot <= kMaxProfiles; ++slot) {
        m_slot = slot;
        const std::wstring folder = OwnFolder(kProfileFolder);
        std::error_code failed;
        std::filesystem::create_directories(std::filesystem::path(folder), failed);
        if (failed) {
            Fail(Failure::kProfile, "cannot make the profile folder " + Narrow(folder));
            break;
        }
        // No sharing: a second client's open fails until this one ends.
        UniqueHandle lock(CreateFileW((folder + L"\\" + kLockFile).c_str(), GENERIC_WRITE, 0,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (lock) {
            m_profileLock = std::move(lock);
            m_profileDir = folder;
            return true;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) {
            Fail(Failure::kProfile, "cannot lock the profile folder " + Narrow(folder) +
                                        " (error " + std::to_string(GetLastError()) + ")");
            break;
        }
    }
    if (m_failure == Failure::kNone) {
        Fail(Failure::kProfile, "every one of the " + std::to_string(kMaxProfiles) +
                                    " profile folders in " + Narrow(cacheDir) + " is in use");
    }
    m_slot = 0;
    return false;
}

bool ChromiumProcess::Spawn() {
    // Each time: a browser that held the profile until now wrote its own.
    SetPreferences();
    m_fifos.clear();
    m_windowsPipe.reset();
    if (UnderWine() && !IsWindowsImage(m_program)) return SpawnUnix();
    return SpawnWindows();
}

std::unique_ptr<DevToolsPipe> ChromiumProcess::WireUp(ULONGLONG deadline) {
    if (!m_fifos.empty()) return WireUpUnix(deadline);
    return std::move(m_windowsPipe);
}

UniqueHandle ChromiumProcess::AwaitFifo(const std::wstring& path, ULONGLONG deadline,
                                        bool cancellable) {
    for (;;) {
        UniqueHandle fifo = OpenFifo(path, GENERIC_READ | GENERIC_WRITE);
        if (fifo || GetTickCount64() >= deadline) return fifo;
        if (!cancellable) {
            Sleep(kPollMs);
        } else if (WaitForSingleObject(m_abandoned.get(), kPollMs) == WAIT_OBJECT_0) {
            return fifo;
        }
    }
}

void ChromiumProcess::LetGoOfPendingStart() {
    if (!m_fifos.empty()) {
        std::string rest;
        AwaitLauncher(m_fifos, GetTickCount64() + kLetGoMs, false, rest);
        m_fifos.clear();
    }
    m_windowsPipe.reset();
}

bool ChromiumProcess::SpawnUnix() {
    const std::wstring& program = m_program;
    // A name no earlier start used: whatever an ended client left under an
    // older one is never mistaken for this start's FIFOs.
    static LONG serial = 0;
    const std::u16string name =
        kPipeFolderPrefix + U16(std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(InterlockedIncrement(&serial)) + L"-" +
                                std::to_wstring(GetTickCount64()));
    const std::wstring fifos = m_profileDir + L"\\" + std::wstring(name.begin(), name.end());
    // A Unix browser reads Unix paths.
    const std::u16string profile = FromUtf8(UnixPathOf(m_profileDir));
    const std::u16string browser = FromUtf8(UnixPathOf(program));
    const std::wstring shell = DosPathOf("/bin/sh");
    if (profile.empty() || browser.empty() || shell.empty())
        return Refuse(Failure::kLaunch,
                      "the profile folder has no Unix path: " + Narrow(m_profileDir));
    DevToolsAccess access;
    access.inspectionPort = m_inspectionPort;
    const std::u16string line = WindowsCommandLine(
        U16(shell), PipeLauncherArguments(profile, name, browser,
                                          ChromiumArguments(profile, SandboxForThisUser(), access,
                                                            m_browserSwitches, m_display)));
    std::wstring commandLine(line.begin(), line.end());
    std::vector<wchar_t> environment = UnixBrowserEnvironment(profile);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // Wine starts a Unix program without a process or thread object and
    // leaves whatever was on its stack in both handle fields: closing or
    // waiting on those could hit any handle of ours, so they are left alone.
    if (!CreateProcessW(shell.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                        &startup, &info)) {
        return Refuse(Failure::kLaunch, "cannot start " + Narrow(program) +
                                            " through /bin/sh (error " +
                                            std::to_string(GetLastError()) + ")");
    }
    m_fifos = fifos;
    return true;
}

std::unique_ptr<DevToolsPipe> ChromiumProcess::WireUpUnix(ULONGLONG deadline) {
    const std::wstring fifos = m_fifos;
    m_fifos.clear();
    std::string rest, error;
    // Held until the go is written: without a writer, the launcher would
    // read the end of its input instead.
    std::unique_ptr<DevToolsPipe> wiring = AwaitLauncher(fifos, deadline, true, rest);
    if (!wiring) {
        // Given up before the launcher had its pipe open, it would wait out
        // its patience for an open that never comes: it is met once more,
        // and closing its pipe without a go ends it.
        if (IsAbandoned()) {
            const Failure failure = m_failure;
            const std::string reason = m_error;
            AwaitLauncher(fifos, GetTickCount64() + kLetGoMs, false, rest);
            Fail(failure, reason);
        }
        return nullptr;
    }
    UniqueHandle to = OpenFifo(fifos + L"\\to-browser", GENERIC_WRITE);
    UniqueHandle from = OpenFifo(fifos + L"\\from-browser", GENERIC_READ);
    if (!to || !from) {
        return Fail(Failure::kLaunch, "the browser's pipe cannot be opened (error " +
                                          std::to_string(GetLastError()) + ")");
    }
    auto pipe = std::make_unique<DevToolsPipe>(std::move(to), std::move(from));
    if (!pipe->Write(kPipeLauncherGo, MillisecondsLeft(deadline), error)) {
        return Fail(Failure::kLaunch, "the browser's launcher did not take its go: " + error);
    }
    pipe->Unread(rest);
    return pipe;
}

std::unique_ptr<DevToolsPipe> ChromiumProcess::AwaitLauncher(const std::wstring& fifos,
                                                             ULONGLONG deadline, bool cancellable,
                                                             std::string& rest) {
    UniqueHandle toBrowser = AwaitFifo(fifos + L"\\to-browser", deadline, cancellable);
    UniqueHandle fromBrowser =
        toBrowser ? AwaitFifo(fifos + L"\\from-browser", deadline, cancellable) : UniqueHandle();
    if (!fromBrowser) {
        return Fail(Failure::kLaunch, "the browser's launcher made no pipe in " + Narrow(fifos));
    }
    // Read-write ends keep the launcher's opens from blocking, but while we
    // hold them neither side would ever see the other's end. Once the marker
    // says the launcher has both FIFOs open, each is opened again for one
    // direction, which cannot block now; "go" then has the launcher remove
    // the names and become the browser.
    auto wiring = std::make_unique<DevToolsPipe>(std::move(toBrowser), std::move(fromBrowser));
    if (cancellable) wiring->AlsoCancelledBy(m_abandoned.get());
    PipeMessageDecoder decoder;
    std::string bytes, error, marker;
    while (decoder.Next(marker) != PipeMessageDecoder::kMessage) {
        if (!wiring->Read(bytes, MillisecondsLeft(deadline), error)) {
            return Fail(Failure::kLaunch, "the browser's launcher did not open its pipe: " + error);
        }
        decoder.Feed(bytes);
    }
    if (marker != kPipeLauncherMarker) {
        return Fail(Failure::kLaunch, "the browser's launcher said \"" + marker + "\"");
    }
    rest = decoder.Rest();
    return wiring;
}

bool ChromiumProcess::SpawnWindows() {
    const std::wstring& program = m_program;
    UniqueHandle toBrowser, browserReads, fromBrowser, browserWrites;
    if (!MakeBrowserPipe(true, toBrowser, browserReads) ||
        !MakeBrowserPipe(false, fromBrowser, browserWrites)) {
        return Refuse(Failure::kLaunch,
                      "no pipe for the browser (error " + std::to_string(GetLastError()) + ")");
    }
    DevToolsAccess access;
    access.ioPipes = HandleNumber(browserReads.get()) + u"," + HandleNumber(browserWrites.get());
    access.inspectionPort = m_inspectionPort;
    const std::u16string line = WindowsCommandLine(
        U16(program),
        ChromiumArguments(U16(m_profileDir), SandboxForThisUser(), access, m_browserSwitches));
    std::wstring commandLine(line.begin(), line.end());
    // Only the pipe's two ends are inherited, nothing else of ours.
    HANDLE inherited[] = {browserReads.get(), browserWrites.get()};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  sizeof inherited, nullptr, nullptr)) {
        startup.lpAttributeList = list;
    }
    PROCESS_INFORMATION info = {};
    const BOOL started = CreateProcessW(
        program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
        DETACHED_PROCESS | (startup.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
        nullptr, &startup.StartupInfo, &info);
    const DWORD error = GetLastError();
    if (startup.lpAttributeList) DeleteProcThreadAttributeList(list);
    if (!started) {
        return Refuse(Failure::kLaunch,
                      "cannot start " + Narrow(program) + " (error " + std::to_string(error) + ")");
    }
    m_process.reset(info.hProcess);
    UniqueHandle thread(info.hThread);
    m_job = KillOnCloseJob(m_process.get());
    m_windowsPipe = std::make_unique<DevToolsPipe>(std::move(toBrowser), std::move(fromBrowser));
    return true;
}

// The browser and everything it starts end with this process, however it
// ends, even if the browser missed the end of its pipe.
UniqueHandle ChromiumProcess::KillOnCloseJob(HANDLE process) {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) ||
        !AssignProcessToJobObject(job.get(), process)) {
        return UniqueHandle();
    }
    return job;
}

ChromiumProcess::Hello ChromiumProcess::SayHello(DevToolsPipe& pipe, ULONGLONG deadline) {
    const std::string hello =
        nlohmann::json{{"id", kHelloId}, {"method", "Browser.getVersion"}}.dump();
    std::string error;
    if (!pipe.Write(*EncodePipeMessage(hello), MillisecondsLeft(deadline), error)) {
        return pipe.BrowserClosed() || error.find("closed its end") != std::string::npos
                   ? Hello::kEnded
                   : Hello::kSilent;
    }
    PipeMessageDecoder decoder;
    std::string bytes, message;
    for (;;) {
        while (decoder.Next(message) == PipeMessageDecoder::kMessage) {
            const nlohmann::json answer = nlohmann::json::parse(message, nullptr, false);
            if (answer.is_object() && answer.value("id", -1) == kHelloId) {
                pipe.Unread(decoder.Rest());
                return Hello::kAnswered;
            }
        }
        if (!pipe.Read(bytes, MillisecondsLeft(deadline), error)) {
            return pipe.BrowserClosed() ? Hello::kEnded : Hello::kSilent;
        }
        decoder.Feed(bytes);
    }
}

// ---- End --------------------------------------------------------------------------

void ChromiumProcess::Reap(unsigned timeoutMs) {
    if (m_process && WaitForSingleObject(m_process.get(), timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.get(), 1);
    }
    m_process.reset();
    m_job.reset();
}

std::unique_ptr<DevToolsPipe> ChromiumProcess::Fail(Failure failure, std::string error) {
    m_failure = failure;
    m_error = std::move(error);
    return nullptr;
}

bool ChromiumProcess::Refuse(Failure failure, std::string error) {
    Fail(failure, std::move(error));
    return false;
}

}  // namespace cefimpl::chromium
