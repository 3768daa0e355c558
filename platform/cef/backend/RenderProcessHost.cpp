/*
 * Starts a render sub-process from the running executable, connects to it over a uniquely named
 * pipe, and turns the frames it sends into records and calls on the browser. Launch must come
 * first: it creates the listening channel and the process and hands the process handle to the
 * channel. After that, OnFrame and OnClosed run on the channel's thread while Send, Kill,
 * RequestQuit and Reap run on the caller's. The browser pointer is the state the two sides share.
 * It is guarded by m_mutex and cleared once the channel closes, so late frames reach no browser.
 */
#include "cef/backend/RenderProcessHost.h"

#include "cef/backend/BrowserHostImpl.h"
#include "cef/backend/ProcessMessageImpl.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/WireValues.h"

#include <cstdio>
#include <vector>

namespace cefimpl {
namespace {

// Passed to every TerminateProcess call here; EndReason tells a kill apart by m_killed, not by
// this code.
constexpr UINT kKilledExitCode = 0xDEAD;
// How long a render process whose pipe broke gets to report its exit code.
constexpr DWORD kExitWaitMs = 2000;

std::u16string Wide(const std::string& text) { return CefString(text).ToString16(); }

std::wstring ExecutablePath() {
    // 32768 wide characters is the longest extended-length path Windows allows, so the name is
    // never cut short; on failure the length is 0 and the path comes back empty.
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

std::wstring NewPipeName(int browserId) {
    // The process id, browser id, a per-process counter and the tick count together keep two pipes
    // apart, even when one browser launches twice within the same tick.
    static std::atomic<unsigned> counter{0};
    return L"\\\\.\\pipe\\ashgrove-engine." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(browserId) + L"." + std::to_wstring(++counter) + L"." +
           std::to_wstring(GetTickCount64());
}

}  // namespace

RenderProcessHost::RenderProcessHost(CefRefPtr<BrowserHostImpl> browser)
    : m_browserId(browser->Id()), m_browser(browser) {}

// A zero wait ends a still-running process at once, then stops the channel thread before the
// members holding the handles are destroyed.
RenderProcessHost::~RenderProcessHost() { Reap(0); }

void RenderProcessHost::Record(const std::string& kind, std::vector<std::u16string> fields) {
    RecordLog::Add(m_browserId, kind, std::move(fields));
}

bool RenderProcessHost::Launch(const std::string& backendName) {
    std::wstring pipe = NewPipeName(m_browserId);
    m_channel = PipeChannel::Listen(pipe, *this);
    std::wstring exe = ExecutablePath();
    std::wstring commandLine = L"\"" + exe + L"\" --type=renderer --engine-backend=" +
                               CefString(backendName).ToWString() + L" --engine-channel=" + pipe +
                               L" --engine-browser-id=" + std::to_wstring(m_browserId);
    // The render side gets the test hooks only while the record log is being kept.
    if (RecordLog::IsKept()) commandLine += L" --engine-test-hooks";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // No console for the render process: under Wine a child that shares a
    // console host's console can take the host down when it ends. (A
    // windowed client has no console to share anyway.)
    if (!m_channel || !CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                      DETACHED_PROCESS, nullptr, nullptr, &startup, &info)) {
        DWORD error = GetLastError();
        fprintf(stderr, "engine: browser %d: cannot start a render process (error %lu)\n",
                m_browserId, error);
        fflush(stderr);
        // Recorded with pid 0, since no process exists to name.
        Record("render-ended", {u"0", u"launch-failed"});
        // Dropping the channel also drops the listening pipe, so a later Launch starts from
        // nothing.
        m_channel.reset();
        return false;
    }
    m_process.reset(info.hProcess);
    // The thread handle is owned only so that it closes at the end of this scope; only the process
    // handle is kept.
    UniqueHandle thread(info.hThread);
    m_pid = info.dwProcessId;
    if (!m_channel->Start(m_process.get())) {
        // The channel never ran, so nothing would report this process's end; it is ended here
        // rather than left running unseen.
        TerminateProcess(m_process.get(), kKilledExitCode);
        m_channel.reset();
        return false;
    }
    return true;
}

bool RenderProcessHost::IsAlive() const { return m_channel && m_channel->IsOpen(); }

bool RenderProcessHost::HasEnded() const { return !m_channel || m_channel->HasEnded(); }

bool RenderProcessHost::Send(const std::string& frame) {
    return m_channel && m_channel->Send(frame);
}

bool RenderProcessHost::Kill() {
    // Returns false without setting m_killed when there is no process or the channel is already
    // closed, so an earlier end keeps its reason.
    if (!m_process || !IsAlive()) return false;
    m_killed = true;
    return TerminateProcess(m_process.get(), kKilledExitCode) != FALSE;
}

void RenderProcessHost::RequestQuit() {
    // exchange makes repeated or concurrent calls send kQuit only once; the flag also makes
    // EndReason report "closed" rather than an exit code.
    if (m_quitRequested.exchange(true)) return;
    Send(WireWriter(WireType::kQuit).Frame());
}

void RenderProcessHost::Reap(DWORD waitMs) {
    // A process still running after waitMs is ended and given kExitWaitMs to go, so the channel
    // can be stopped against a dead peer.
    if (m_process && WaitForSingleObject(m_process.get(), waitMs) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.get(), kKilledExitCode);
        WaitForSingleObject(m_process.get(), kExitWaitMs);
    }
    if (m_channel) m_channel->Stop();
}

// ---- Channel thread ---------------------------------------------------------------

std::string RenderProcessHost::OnFrame(const std::string& payload) {
    // Returns an empty string once a frame is handled; otherwise returns text naming what was
    // wrong. A field that fails to read breaks out of the switch to the "malformed" return.
    WireReader reader(payload);
    auto type = static_cast<WireType>(reader.U8());
    CefRefPtr<BrowserHostImpl> browser;
    {
        // The browser is copied under the lock: OnClosed may clear m_browser meanwhile, and the
        // copy keeps it alive for the rest of this frame.
        std::lock_guard<std::mutex> lock(m_mutex);
        browser = m_browser;
    }
    switch (type) {
        case WireType::kHello: {
            uint32_t pid = reader.U32();
            std::u16string commandLine = reader.Str();
            if (!reader.Finish()) break;
            Record("render-started", {Wide(std::to_string(pid)), commandLine});
            return std::string();
        }
        case WireType::kToBrowser: {
            CefString name = reader.Str();
            CefRefPtr<CefListValueImpl> list = ReadList(reader);
            if (!reader.Finish()) break;
            if (browser) browser->DeliverProcessMessage(new CefProcessMessageImpl(name, list));
            return std::string();
        }
        case WireType::kBodyAttribute: {
            int index = reader.I32();
            std::u16string name = reader.Str();
            bool hasBody = reader.Bool();
            std::u16string value = reader.Str();
            if (!reader.Finish()) break;
            Record("body-attribute",
                   {Wide(std::to_string(index)), name, value, hasBody ? u"body" : u"no-body"});
            return std::string();
        }
        case WireType::kBodyChanged: {
            int index = reader.I32();
            std::u16string name = reader.Str();
            std::u16string value = reader.Str();
            if (!reader.Finish()) break;
            Record("body-changed", {Wide(std::to_string(index)), name, value});
            if (browser) browser->OnBodyChanged(index, name, value);
            return std::string();
        }
        case WireType::kScriptResult: {
            int index = reader.I32();
            std::u16string name = reader.Str();
            std::u16string outcome = reader.Str();
            if (!reader.Finish()) break;
            Record("script-call", {Wide(std::to_string(index)), name, outcome});
            return std::string();
        }
        case WireType::kGlobalFunctions: {
            int index = reader.I32();
            std::vector<CefString> names;
            // Each name takes at least its four-byte count: a count beyond
            // what is left cannot be honest.
            uint32_t count = reader.U32();
            // Example: with 10 bytes left, at most 2 names can follow, so a count of 3 is rejected
            // before any reading or allocating.
            if (count > reader.Remaining() / 4) break;
            for (uint32_t i = 0; i < count; ++i) names.push_back(reader.Str());
            if (!reader.Finish()) break;
            if (browser) browser->OnGlobalFunctions(index, std::move(names));
            return std::string();
        }
        default:
            return "unknown message type " + std::to_string(static_cast<int>(type));
    }
    return "malformed message of type " + std::to_string(static_cast<int>(type));
}

std::string RenderProcessHost::EndReason(const ChannelEnd& end) {
    // The order decides the reason. A kill would also break the pipe, so m_killed is checked
    // first. A quit that was asked for, or a stop from this side, reads as "closed" before any
    // exit code is looked at.
    if (m_killed) return "killed";
    if (end.kind == ChannelEnd::kProtocolError) return "protocol-error";
    if (end.kind == ChannelEnd::kConnectFailed) return "connect-failed";
    if (m_quitRequested || end.kind == ChannelEnd::kStopped) return "closed";
    DWORD code = STILL_ACTIVE;
    // The pipe can break before the process is gone; it is given up to kExitWaitMs to exit and, if
    // still running, the end is reported as "broken-pipe".
    if (WaitForSingleObject(m_process.get(), kExitWaitMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(m_process.get(), &code);
    }
    return code == STILL_ACTIVE ? "broken-pipe" : "exited " + std::to_string(code);
}

void RenderProcessHost::OnClosed(const ChannelEnd& end) {
    if (end.kind == ChannelEnd::kProtocolError) {
        // Once a peer sends garbage, nothing it says can be trusted: end it.
        TerminateProcess(m_process.get(), kKilledExitCode);
        fprintf(stderr, "engine: browser %d: bad frame from render process %lu (%s); ending it\n",
                m_browserId, m_pid, end.detail.c_str());
        Record("protocol-error", {Wide(end.detail)});
    }
    std::string reason = EndReason(end);
    // A protocol error has already printed its own line and a "closed" end is expected, so only
    // the other ends are printed here.
    if (reason != "closed" && end.kind != ChannelEnd::kProtocolError) {
        fprintf(stderr, "engine: browser %d: render process %lu ended: %s%s%s\n", m_browserId,
                m_pid, reason.c_str(), end.detail.empty() ? "" : ", ", end.detail.c_str());
    }
    fflush(stderr);
    Record("render-ended", {Wide(std::to_string(m_pid)), Wide(reason)});
    // Declared before the lock, so the last reference to the browser is released only after the
    // mutex is unlocked.
    CefRefPtr<BrowserHostImpl> browser;
    std::lock_guard<std::mutex> lock(m_mutex);
    browser = m_browser;
    m_browser = nullptr;
}

}  // namespace cefimpl
