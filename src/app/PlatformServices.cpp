/*
 * Starts sockets (Winsock 2.2), OLE and GDI+ in that order. Each success is recorded so that Stop
 * undoes only what actually started.
 */
#include "app/PlatformServices.h"

#include "afx/Afx.h"
#include "afx/AfxGdiPlus.h"
#include "res/resource.h"

#include <winsock2.h>

#include <ole2.h>

bool PlatformServices::Start() {
    WSADATA sockets;
    m_sockets = WSAStartup(MAKEWORD(2, 2), &sockets) == 0;
    if (!m_sockets) {
        AfxMessageBox(IDS_NETWORK_FAILED);
        return false;
    }
    m_ole = SUCCEEDED(OleInitialize(nullptr));
    if (!m_ole) {
        AfxMessageBox(IDS_OLE_INIT_FAILED);
        return false;
    }
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);
    return true;
}

void PlatformServices::Stop() {
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    // Each flag is cleared after its undo, so the destructor's Stop after an explicit Stop undoes
    // nothing twice.
    m_gdiplusToken = 0;
    if (m_ole) OleUninitialize();
    m_ole = false;
    if (m_sockets) WSACleanup();
    m_sockets = false;
}
