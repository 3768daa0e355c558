// The system services the client needs from start-up to exit: sockets, OLE
// and GDI+, each undone at exit in the reverse order.
#pragma once

#include <windows.h>

class PlatformServices {
public:
    PlatformServices() = default;
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;
    ~PlatformServices() { Stop(); }

    // False, after telling the player which service failed, when sockets or
    // OLE cannot be had; what did start is undone by Stop.
    bool Start();
    // GDI+ first: every picture must be gone before it.
    void Stop();

private:
    bool m_sockets = false;
    bool m_ole = false;
    ULONG_PTR m_gdiplusToken = 0;
};
