// Owner of a handle from CreateFileW: closed once, whatever path its owner
// leaves by. A failed open (INVALID_HANDLE_VALUE) owns nothing.
#pragma once

#include <windows.h>

#include <memory>

struct FileHandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using FileHandle = std::unique_ptr<void, FileHandleCloser>;
