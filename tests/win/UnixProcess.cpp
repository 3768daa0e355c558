#include "UnixProcess.h"

#include <windows.h>

bool StartUnixProcess(std::wstring commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    // Wine fills neither handle for a Unix program: both fields hold stack
    // leftovers, and closing them could close any handle of the test's.
    return true;
}
