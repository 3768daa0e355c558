// Owner of one movable global memory block (GlobalAlloc): frees it once
// unless it was handed on, as to a stream that frees it itself.
#pragma once

#include <windows.h>

class GlobalMemory {
public:
    explicit GlobalMemory(SIZE_T size) : m_memory(GlobalAlloc(GMEM_MOVEABLE, size)) {}
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;
    ~GlobalMemory() {
        if (m_memory) GlobalFree(m_memory);
    }

    HGLOBAL get() const { return m_memory; }
    explicit operator bool() const { return m_memory != nullptr; }
    HGLOBAL release() {
        HGLOBAL memory = m_memory;
        m_memory = nullptr;
        return memory;
    }

private:
    HGLOBAL m_memory;
};
