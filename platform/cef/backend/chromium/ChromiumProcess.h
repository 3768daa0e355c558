// The Chromium-based browser the backend drives: found, started headless on
// a profile of its own inside the application's cache folder, and spoken to
// through a pipe whose ends only this process holds (DevToolsPipe).
//
// The pipe is also what ties the browser's life to ours: when this process
// ends, however it ends, the system closes our ends and the browser reads
// the end of its input and quits. Under Wine the browser is a Unix program
// (Debian's /usr/bin/chromium): Wine gives it no Windows pipe and hands back
// no process handle, so it is started through /bin/sh with two FIFOs as its
// descriptors 3 and 4 (PipeLauncherScript), opened here through Wine's Z:
// drive. On Windows the browser inherits one end of each of two local
// pipes of unique names (--remote-debugging-io-pipes), and a job object
// ends it with this process as a second guard.
//
// Profiles: the first client on a cache folder takes "chromium-profile";
// a client started beside it takes the next free "chromium-profile-<n>".
// A lock file inside, held open without sharing, says which are in use; the
// system lets go of it when its client ends.
#pragma once

#include "handles/UniqueHandle.h"
#include "cef/backend/chromium/ChromiumCommandLine.h"
#include "cef/backend/chromium/DevToolsPipe.h"

#include <memory>
#include <string>
#include <vector>

namespace cefimpl::chromium {

class ChromiumProcess {
public:
    // A few seconds is what Chromium needs; the rest is room for a busy
    // machine.
    static constexpr unsigned kDefaultStartTimeoutMs = 20000;

    // Why a browser did not start, for the sentence the player reads.
    enum class Failure {
        kNone,
        kNoBrowser,    // nothing to start at the place looked at
        kProfile,      // no profile folder of its own could be made or locked
        kLaunch,       // the system refused to start it, or its pipe could not be made
        kEndedAtOnce,  // it started and ended without a word
        kNoAnswer,     // it started and did not answer in time
    };

    ChromiumProcess() = default;
    ~ChromiumProcess() { Reap(2000); }
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // `wanted` when it names a program, else the installed browser when
    // `wanted` is empty; or empty with `error` naming what to install.
    static std::wstring FindBrowser(const std::wstring& wanted, std::string& error);
    // True when this Windows program runs under Wine.
    static bool UnderWine();
    // A folder or file of ours as the browser names it (a Unix path under
    // Wine), UTF-8; empty when it has no such name.
    static std::string BrowserPathOf(const std::wstring& path);
    // Whether `path` is a Windows program (one that CreateProcess gives
    // real handles for), rather than a Unix one started through Wine.
    static bool IsWindowsImage(const std::wstring& path);

    // Starts `program` on this object's profile inside `cacheDir` (taken on
    // the first start, kept for later ones) and returns the pipe to it once
    // it has answered, within `timeoutMs`; null on failure. With
    // `inspectionPort` the browser also listens on a loopback port (tests).
    std::unique_ptr<DevToolsPipe> Start(const std::wstring& program, const std::wstring& cacheDir,
                                        bool inspectionPort = false,
                                        unsigned timeoutMs = kDefaultStartTimeoutMs);
    // Start in two halves, for a caller that does not wait for the answer:
    // Begin does what fails at once (no program, no profile, the system
    // refusing the process) and starts it; Connect, on any one thread,
    // waits for its pipe and its first answer, as Start does.
    bool Begin(const std::wstring& program, const std::wstring& cacheDir, bool inspectionPort);
    std::unique_ptr<DevToolsPipe> Connect(unsigned timeoutMs = kDefaultStartTimeoutMs);
    // Any thread, once: a start waiting now or later gives up at once, and
    // so does every wait on a pipe this object made (the process is ending).
    void Abandon() { SetEvent(m_abandoned.get()); }
    // A process Begin started that Connect never took up ends: a launcher
    // is let go of, a Windows browser's pipe closed (it reads its end).
    void LetGoOfPendingStart();
    // What the application's engine switches ask of every later start.
    void SetBrowserSwitches(std::vector<std::u16string> switches) {
        m_browserSwitches = std::move(switches);
    }
    // Where every later start draws (headless by default).
    void SetDisplay(BrowserDisplay display) { m_display = std::move(display); }
    Failure LastFailure() const { return m_failure; }
    const std::string& Error() const { return m_error; }
    const std::wstring& ProfileDir() const { return m_profileDir; }
    // `base` inside the cache folder, numbered as the profile is: a folder
    // no other client on the same cache folder uses.
    std::wstring OwnFolder(const std::wstring& base) const;

    // Once the pipe is closed: on Windows, waits up to `timeoutMs` for the
    // process and ends it if it is still there. A Unix browser under Wine
    // has no handle; the end of its pipe is the sign that it has gone.
    void Reap(unsigned timeoutMs);

private:
    bool TakeProfile(const std::wstring& cacheDir);
    // The client's settings in the profile's preferences (see ProfilePreferences).
    void SetPreferences() const;
    // Starts the process; WireUp then gives the pipe to it.
    bool Spawn();
    bool SpawnUnix();
    bool SpawnWindows();
    std::unique_ptr<DevToolsPipe> WireUp(ULONGLONG deadline);
    std::unique_ptr<DevToolsPipe> WireUpUnix(ULONGLONG deadline);
    // Polls for the FIFO until `deadline`; also until Abandon when `cancellable`.
    UniqueHandle AwaitFifo(const std::wstring& path, ULONGLONG deadline, bool cancellable = true);
    // The launcher's FIFOs, opened read-write, once its marker says it has
    // them open too; what followed the marker in `rest`.
    std::unique_ptr<DevToolsPipe> AwaitLauncher(const std::wstring& fifos, ULONGLONG deadline,
                                                bool cancellable, std::string& rest);
    bool IsAbandoned() const { return WaitForSingleObject(m_abandoned.get(), 0) == WAIT_OBJECT_0; }
    static UniqueHandle KillOnCloseJob(HANDLE process);
    enum class Hello { kAnswered, kEnded, kSilent };
    // One command through the fresh pipe: the browser is there and speaks.
    Hello SayHello(DevToolsPipe& pipe, ULONGLONG deadline);
    std::unique_ptr<DevToolsPipe> Fail(Failure failure, std::string error);
    bool Refuse(Failure failure, std::string error);  // Fail, for a bool

    UniqueHandle m_profileLock;  // held while this object has the profile
    UniqueHandle m_process;      // Windows browsers only
    UniqueHandle m_job;          // ends the browser with this process
    UniqueHandle m_abandoned{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // What Begin was given, for the tries Connect makes again.
    std::wstring m_program;
    bool m_inspectionPort = false;
    // The process started and not yet wired up: a Unix browser's FIFO
    // folder, or a Windows browser's pipe.
    std::wstring m_fifos;
    std::unique_ptr<DevToolsPipe> m_windowsPipe;
    std::wstring m_cacheDir;
    std::vector<std::u16string> m_browserSwitches;
    BrowserDisplay m_display;
    std::wstring m_profileDir;
    int m_slot = 0;  // 1 for the shared profile, 2 and on for the ones beside it
    Failure m_failure = Failure::kNone;
    std::string m_error;
};

}  // namespace cefimpl::chromium
