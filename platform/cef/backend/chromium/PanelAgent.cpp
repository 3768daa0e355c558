/*
 * Starts a helper program under the Unix shell beside Wine and exchanges newline-ended lines with
 * it over two FIFOs. Start finds Python 3 and /bin/sh through Wine's path translation, launches
 * the shell, and waits for the agent's FIFOs and its ready line. It then reopens each FIFO one
 * way, sends the go line and starts the reader thread. From then on Send writes lines under a
 * lock, while ReadMain splits what arrives and passes "hotkey" lines to the callback; the
 * destructor cancels the pipe before joining that thread.
 */
#include "cef/backend/chromium/PanelAgent.h"

#include "cef/backend/Utf8Codec.h"
#include "cef/backend/chromium/ChromiumCommandLine.h"
#include "cef/backend/chromium/ChromiumProcess.h"
#include "cef/backend/chromium/PanelAgentScript.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace cefimpl::chromium {
namespace {

// One budget for the whole start: both FIFOs, the ready line and the go line share the same
// deadline.
constexpr unsigned kStartMs = 15000;
constexpr unsigned kWriteMs = 2000;
constexpr unsigned kPollMs = 20;
// Where a Debian or Fedora desktop has its Python 3.
constexpr const char* kPythons[] = {"/usr/bin/python3", "/usr/local/bin/python3", "/bin/python3"};

using DosNameOf = wchar_t*(CDECL*)(const char*);

// Empty when kernel32 has no wine_get_dos_file_name or the path has no DOS name; the returned name
// is freed from the process heap once copied.
std::wstring DosPathOf(const char* unixPath) {
    auto dosNameOf = reinterpret_cast<DosNameOf>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    wchar_t* name = dosNameOf ? dosNameOf(unixPath) : nullptr;
    if (!name) return std::wstring();
    std::wstring path(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UniqueHandle OpenFifo(const std::wstring& path, DWORD access) {
    return UniqueHandle(CreateFileW(path.c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
}

// Opened read-write, an open of a FIFO never waits for its other side.
UniqueHandle AwaitFifo(const std::wstring& path, ULONGLONG deadline) {
    // Polls every kPollMs, about 750 tries across a full kStartMs, and returns an empty handle
    // once the deadline has passed.
    for (;;) {
        UniqueHandle fifo = OpenFifo(path, GENERIC_READ | GENERIC_WRITE);
        if (fifo || GetTickCount64() >= deadline) return fifo;
        Sleep(kPollMs);
    }
}

// Zero once the deadline is past, so the subtraction never wraps: with the deadline 15000 ms after
// start, at 14990 ms this gives 10.
unsigned MillisecondsLeft(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<unsigned>(deadline - now) : 0;
}

// The agent's first line: ready, or why it cannot work.
bool FirstLine(DevToolsPipe& pipe, ULONGLONG deadline, std::string& line, std::string& error) {
    // Reads accumulate until a newline arrives; only what precedes it is kept and any bytes after
    // it are dropped.
    std::string bytes;
    while (line.find('\n') == std::string::npos) {
        if (!pipe.Read(bytes, MillisecondsLeft(deadline), error)) return false;
        line += bytes;
    }
    line.resize(line.find('\n'));
    return true;
}

}  // namespace

std::unique_ptr<PanelAgent> PanelAgent::Start(const std::wstring& folder, std::string& error) {
    std::wstring python;
    for (const char* candidate : kPythons) {
        const std::wstring path = DosPathOf(candidate);
        if (!path.empty() && IsFile(path)) {
            python = path;
            break;
        }
    }
    const std::wstring shell = DosPathOf("/bin/sh");
    if (python.empty() || shell.empty()) {
        error = "the display has no Python 3 for the panel agent (looked in /usr/bin)";
        return nullptr;
    }
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(folder), failed);
    const std::string unixFolder = ChromiumProcess::BrowserPathOf(folder);
    if (failed || unixFolder.empty()) {
        error = "no folder for the panel agent";
        return nullptr;
    }
    // The process id and an atomically bumped counter make each agent's folder name unique, such
    // as the prefix then 4120-2 for the second start in process 4120; std::end minus one leaves
    // out the prefix's closing NUL.
    static LONG serial = 0;
    const std::wstring name =
        std::wstring(std::begin(kPanelAgentFolderPrefix), std::end(kPanelAgentFolderPrefix) - 1) +
        std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(InterlockedIncrement(&serial));
    const std::u16string line = WindowsCommandLine(
        U16(shell), PanelAgentArguments(FromUtf8(unixFolder), U16(name),
                                        FromUtf8(ChromiumProcess::BrowserPathOf(python))));
    std::wstring commandLine(line.begin(), line.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // As for the browser: Wine gives a Unix program no handles to close.
    if (!CreateProcessW(shell.c_str(), &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &info)) {
        error = "the panel agent cannot be started (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    const std::wstring fifos = folder + L"\\" + name;
    const ULONGLONG deadline = GetTickCount64() + kStartMs;
    UniqueHandle toAgent = AwaitFifo(fifos + L"\\to-agent", deadline);
    UniqueHandle fromAgent =
        toAgent ? AwaitFifo(fifos + L"\\from-agent", deadline) : UniqueHandle();
    if (!fromAgent) {
        error = "the panel agent made no FIFOs";
        return nullptr;
    }
    // Read-write ends never see the other side's end: once the agent says
    // it holds its ends, each FIFO is opened again one way, which cannot
    // wait now, and the read-write ends go.
    DevToolsPipe wiring(std::move(toAgent), std::move(fromAgent));
    std::string first;
    if (!FirstLine(wiring, deadline, first, error)) {
        error = "the panel agent did not start: " + error;
        return nullptr;
    }
    // Any line other than the ready line is the agent's own reason and goes into the error as it
    // stands.
    if (first != kPanelAgentReady) {
        error = "the panel agent cannot work here: " + first;
        return nullptr;
    }
    UniqueHandle to = OpenFifo(fifos + L"\\to-agent", GENERIC_WRITE);
    UniqueHandle from = OpenFifo(fifos + L"\\from-agent", GENERIC_READ);
    if (!to || !from) {
        error = "the panel agent's FIFOs cannot be opened";
        return nullptr;
    }
    auto pipe = std::make_unique<DevToolsPipe>(std::move(to), std::move(from));
    if (!pipe->Write(kPanelAgentGo, MillisecondsLeft(deadline), error)) {
        error = "the panel agent did not take its go: " + error;
        return nullptr;
    }
    std::unique_ptr<PanelAgent> agent(new PanelAgent(std::move(pipe)));
    // The reader starts only once the agent is fully set up; `agent.get()` stays valid because the
    // destructor joins the reader first.
    agent->m_reader.Start(&PanelAgent::ReadMain, agent.get());
    return agent;
}

PanelAgent::~PanelAgent() {
    // Cancel comes first: the reader waits in an unbounded Read, so a join before it could wait as
    // long as the agent stays silent.
    m_pipe->Cancel();
    m_reader.Join();
}

// The hotkey callback is called from this reader thread.
DWORD WINAPI PanelAgent::ReadMain(void* self) {
    auto* agent = static_cast<PanelAgent*>(self);
    std::string bytes, pending, error;
    while (agent->m_pipe->Read(bytes, INFINITE, error)) {
        pending += bytes;
        // Each complete line goes to Heard without its newline and a partial tail waits for the
        // next read: "hotkey 3\nhot" gives Heard("hotkey 3") and keeps "hot".
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            agent->Heard(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    return 0;
}

void PanelAgent::Heard(const std::string& line) {
    constexpr char kHotKey[] = "hotkey ";
    // A starts-with test; other lines, and every line while no callback is set, are ignored.
    if (line.rfind(kHotKey, 0) != 0 || !m_hotKey) return;
    try {
        // The number starts after the 7 characters of "hotkey ": stoi reads "hotkey 12" and
        // "hotkey 12x" both as 12, and throws on no digits or a value past int.
        m_hotKey(std::stoi(line.substr(sizeof kHotKey - 1)));
    } catch (const std::exception&) {
        // Not a number: nothing the agent says.
    }
}

void PanelAgent::Send(const std::string& line) {
    // The lock keeps lines from different callers whole and in one order, and guards m_failed.
    std::lock_guard<std::mutex> hold(m_lock);
    // After the first failed write every later line is dropped, so a gone agent costs at most one
    // kWriteMs wait and one message.
    if (m_failed) return;
    std::string error;
    if (!m_pipe->Write(line, kWriteMs, error)) {
        m_failed = true;
        fprintf(stderr, "engine: the panel agent is gone (%s)\n", error.c_str());
        fflush(stderr);
    }
}

}  // namespace cefimpl::chromium
