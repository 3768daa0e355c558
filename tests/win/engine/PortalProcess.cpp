#include "PortalProcess.h"

#include "UnixProcess.h"

#include "handles/UniqueSocket.h"
#include "handles/WinsockScope.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

constexpr unsigned kStartMs = 15000;
// Long enough for every test of a run; it is gone soon after.
constexpr int kLifeSeconds = 120;

int FreePort() {
    UniqueSocket probe(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool Answers(int port) {
    UniqueSocket probe(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

PortalProcess::PortalProcess() {
    static WinsockScope winsock;
    const int port = FreePort();
    if (!port) return;
    // /tmp is Z:\tmp: the Unix portal writes where the test reads.
    const std::string log = "/tmp/plover-portal-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(port) + ".log";
    m_logPath = L"Z:" + Wide(log);
    for (wchar_t& c : m_logPath) c = c == L'/' ? L'\\' : c;
    // Through a shell that gives it output of its own: a Unix program Wine
    // starts keeps this process's Unix output, and whoever reads that (the
    // test runner) would wait for the portal to end.
    const std::string command = std::string("Z:\\bin\\sh -c \"exec ") + PYTHON_UNIX + " " +
                                DEMO_PORTAL_SCRIPT + " --port " + std::to_string(port) +
                                " --seconds " + std::to_string(kLifeSeconds) + " --log " + log +
                                " </dev/null >/dev/null 2>&1\"";
    if (!StartUnixProcess(Wide(command))) return;
    const ULONGLONG deadline = GetTickCount64() + kStartMs;
    while (!Answers(port)) {
        if (GetTickCount64() > deadline) return;
        Sleep(50);
    }
    m_port = port;
}

PortalProcess::~PortalProcess() { DeleteFileW(m_logPath.c_str()); }

std::string PortalProcess::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string PortalProcess::Requests() const {
    std::ifstream in(m_logPath.c_str(), std::ios::binary);
    std::ostringstream text;
    std::string line;
    while (std::getline(in, line)) {
        const size_t time = line.find("] ");
        text << (time == std::string::npos ? line : line.substr(time + 2)) << "\n";
    }
    return text.str();
}
