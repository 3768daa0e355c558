// The check of a complete update package before it may be started: its
// SHA-256 against the digest the manifest announced and, when the client
// carries the operator's key, the signature over the announced version and
// that digest. Hashing a large package takes a while, so the check runs on
// a thread of its own and posts a message to the window that started it
// when it is over.
#pragma once

#include <windows.h>

#include "handles/OwnedThread.h"

#include <cstdint>
#include <string>
#include <vector>

struct PackageCheckJob {
    std::wstring path;
    std::string announcedDigest;  // empty: the manifest gave none
    std::string signature;        // hex, as the manifest item gave it
    int32_t major = 0;            // the version the manifest announced
    int32_t minor = 0;
    std::vector<uint8_t> publicKey;  // empty: no signature is required
};

struct PackageCheckResult {
    bool accepted = false;
    // Why not, for standard error ("has SHA-256 ..., not ... as announced").
    std::string reason;
};

class PackageCheck {
public:
    PackageCheck() = default;
    // Waits for a check still running; its message may then be left unread.
    ~PackageCheck();
    PackageCheck(const PackageCheck&) = delete;
    PackageCheck& operator=(const PackageCheck&) = delete;

    // Starts checking on a new thread, which posts `message` (wParam and
    // lParam 0) to `window` when done. False, starting nothing, when a check
    // is running already or no thread can be made.
    bool Start(PackageCheckJob job, HWND window, UINT message);
    bool Running() const { return m_thread.Started(); }
    // Waits for the running check (at once when its message has come) and
    // hands back its result; afterwards nothing is running.
    PackageCheckResult Finish();

    // The check itself, on the calling thread.
    static PackageCheckResult Run(const PackageCheckJob& job);

private:
    static DWORD WINAPI ThreadMain(void* self);

    PackageCheckJob m_job;
    PackageCheckResult m_result;
    HWND m_window = nullptr;
    UINT m_message = 0;
    OwnedThread m_thread;
};
