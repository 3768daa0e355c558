// Starting a Unix helper (a test server) from a test under Wine.
#pragma once

#include <string>

// Starts `commandLine`, whose program is a Unix path in Wine's Z: form.
// Wine gives no handle to keep for a Unix program: the helper is reached,
// and stopped, through the files or sockets it shares with the test.
bool StartUnixProcess(std::wstring commandLine);
