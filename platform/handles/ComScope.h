// COM for the calling thread while its owner lives; a thread that has COM
// already, in whatever mode, keeps it as it is.
#pragma once

#include <objbase.h>

class ComScope {
public:
    explicit ComScope(DWORD mode = COINIT_MULTITHREADED)
        : m_result(CoInitializeEx(nullptr, mode)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};
