// The demo portal (tools/demo-portal) as a Unix process beside the test, on
// a free loopback port of its own, so that a real Chromium has real pages to
// load. Its request log is a file both sides reach; it ends by itself.
#pragma once

#include <string>

class PortalProcess {
public:
    PortalProcess();
    ~PortalProcess();
    PortalProcess(const PortalProcess&) = delete;
    PortalProcess& operator=(const PortalProcess&) = delete;

    // False when the portal did not come up.
    bool Running() const { return m_port != 0; }
    // "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    // The request lines, without their times, as one text.
    std::string Requests() const;

private:
    std::wstring m_logPath;
    int m_port = 0;
};
