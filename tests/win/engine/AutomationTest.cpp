// The automation channel over TCP, against a child browser process started
// with --engine-automation, as the end-to-end tests drive the client.
#include "ChildProcess.h"
#include "EngineChildren.h"
#include "EngineTestSupport.h"
#include "HostWindow.h"
#include "TestApp.h"

#include "cef/CefProcess.h"
#include "handles/UniqueSocket.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// One connection to the channel: request lines out, answer lines in.
class LineClient {
public:
    bool Connect(int port) {
        m_socket.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(port));
        DWORD timeoutMs = 10000;
        // The 10-second receive timeout makes Line give up with "<no answer>" when the child stops
        // answering, so a silent channel fails an expectation instead of blocking the test.
        setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeoutMs),
                   sizeof timeoutMs);
        return connect(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Returns the next answer up to its newline; any bytes received past that newline stay in
    // m_buffer for the next call, so several lines that arrive in one recv are still read one by
    // one.
    std::string Line() {
        for (;;) {
            size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            int received = recv(m_socket.get(), chunk, sizeof chunk, 0);
            // Zero (the peer closed) or negative (an error or the receive timeout) yields a marker
            // text that matches no expected answer start.
            if (received <= 0) return "<no answer>";
            m_buffer.append(chunk, received);
        }
    }
    // Sends one request terminated by CRLF and reads exactly one answer line, so every request
    // must get exactly one answer or later answers shift.
    std::string Ask(const std::string& request) {
        std::string line = request + "\r\n";
        send(m_socket.get(), line.data(), static_cast<int>(line.size()), 0);
        return Line();
    }
    // Every record line from sequence 0.
    std::vector<std::string> Records() {
        // The head answer "ok <next> <count>" is followed by count record lines; "ok 7 3" makes it
        // read three more lines, while any other head, such as "fail", yields an empty list.
        std::string head = Ask("records 0");
        std::vector<std::string> lines;
        unsigned long next = 0, count = 0;
        if (sscanf(head.c_str(), "ok %lu %lu", &next, &count) != 2) return lines;
        for (unsigned long i = 0; i < count; ++i) lines.push_back(Line());
        return lines;
    }
    bool WaitForRecord(const std::string& part) {
        // Re-asks from sequence 0 on every poll, so a record written before the call still
        // matches; PumpUntil keeps messages pumped between polls.
        return PumpUntil([&] {
            for (const std::string& line : Records()) {
                if (line.find(part) != std::string::npos) return true;
            }
            return false;
        });
    }

private:
    UniqueSocket m_socket;
    std::string m_buffer;
};

// WSAStartup must come before any socket call; as the test's first local, this object is destroyed
// after both clients have closed their sockets.
class Sockets {
public:
    Sockets() { WSAStartup(MAKEWORD(2, 2), &m_data); }
    ~Sockets() { WSACleanup(); }

private:
    WSADATA m_data;
};

// The child names its port on stderr after the marker; for "...127.0.0.1:5123" atoi yields 5123,
// and a missing marker yields 0, which the test rejects.
int PortFrom(const std::string& errors) {
    const std::string marker = "automation channel on 127.0.0.1:";
    size_t at = errors.find(marker);
    return at == std::string::npos ? 0 : atoi(errors.c_str() + at + marker.size());
}

TEST(AutomationTest, TheChannelServesEveryRequestKind) {
    Sockets sockets;
    ChildProcess child;
    // The test takes the listening port from the child's stderr rather than assuming one.
    ASSERT_TRUE(child.Start(L"--engine-test-child=automation-host --engine-automation=0"));
    ASSERT_TRUE(child.WaitForOutput("ready ")) << child.Errors();
    // The child prints "ready <id>" on stdout; 6 is the length of "ready ", so atoi reads the
    // browser identifier.
    int id = atoi(child.Output().c_str() + child.Output().find("ready ") + 6);
    int port = PortFrom(child.Errors());
    ASSERT_NE(port, 0) << child.Errors();
    LineClient client;
    ASSERT_TRUE(client.Connect(port));
    std::string b = std::to_string(id);

    // Only each answer's start is compared: malformed lines must begin "error =", well-formed
    // requests that cannot be carried out (like browser 999) "fail".
    struct Exchange {
        std::string request;
        std::string answerStart;
    } exchanges[] = {
        {"hello", "ok ashgrove-engine 1 test"},
        {"browsers", "ok " + b},
        {"console " + b + " =hi", "ok"},
        {"change-title " + b + " =T%C3%ADtulo", "ok"},
        {"call-function " + b + " 0 =Report =%E4%B8%AD%00x =%ED%A0%80 int:5", "ok"},
        {"query-body-attribute " + b + " 0 =scroll", "ok"},
        {"start-download " + b + " =http://a.test/f =f 1,0,0,-1,5,10,0 0,1,0,100,0,20,20", "ok"},
        {"frames " + b, "fail"},  // the test backend paints no frames
        {"finish-load 999 1 200 =", "fail"},
        {"finish-load x 1 200 =", "error ="},
        {"finish-load " + b + " 1 200", "error ="},
        {"change-title " + b + " not-text", "error ="},
        {"call-function " + b + " 0 =Report bogus:1", "error ="},
        {"frames", "error ="},
        {"teleport " + b, "error =unknown%20command"},
        {"", "error ="},
    };
    for (const Exchange& e : exchanges) {
        std::string answer = client.Ask(e.request);
        EXPECT_EQ(answer.compare(0, e.answerStart.size(), e.answerStart), 0)
            << e.request << " -> " << answer;
    }
    // The render process id must be present and nonzero.
    std::string pid = client.Ask("render-pid " + b);
    EXPECT_TRUE(pid.rfind("ok ", 0) == 0 && pid != "ok 0") << pid;

    // Odd text went to the page and came back in its report, both ways encoded.
    EXPECT_TRUE(
        client.WaitForRecord(" " + b + " to-browser =Reported =%E4%B8%AD%00x =%ED%A0%80 = =true"));
    EXPECT_TRUE(client.WaitForRecord(" " + b + " console =swallowed"));
    EXPECT_TRUE(client.WaitForRecord(" " + b + " body-attribute =0 =scroll = =body"));
    EXPECT_TRUE(client.WaitForRecord(" " + b + " download =C:%5Cdownloads%5Cf =dialog"));

    // A second connection is served while the first stays open.
    LineClient second;
    ASSERT_TRUE(second.Connect(port));
    EXPECT_EQ(second.Ask("hello"), "ok ashgrove-engine 1 test");
    // The kill is asked on the first connection and its record awaited on the second, so records
    // are seen from either connection.
    EXPECT_EQ(client.Ask("kill-render " + b), "ok");
    EXPECT_TRUE(second.WaitForRecord(" " + b + " render-ended"));

    // Closing stdin is the child's cue to finish; it must then exit with 0.
    child.CloseInput();
    EXPECT_EQ(child.Wait(), 0) << child.Errors();
}

}  // namespace

int AutomationHostChild() {
    CefSettings settings;
    settings.multi_threaded_message_loop = true;
    // A multi-threaded message loop is required here; initialization fails with a single-threaded
    // one.
    if (!cef_initialize(CefMainArgs(), settings, new TestApp(), nullptr)) return 1;
    int code = 0;
    {
        // The block ends before cef_shutdown, so the host, client and browser are released first.
        HostWindow host;
        CefRefPtr<TestClient> client = new TestClient();
        CefRefPtr<CefBrowser> browser =
            OpenBrowser(client, host.Handle(), "http://automation.test/");
        if (browser) {
            printf("ready %d\n", browser->GetIdentifier());
            fflush(stdout);
            // The parent ends the child by closing its stdin.
            std::atomic<bool> inputEnded{false};
            // Reads stdin a byte at a time until ReadFile fails or reads nothing, meaning the
            // parent closed it, while the main thread keeps pumping messages for up to 60 seconds.
            std::thread reader([&] {
                char c;
                DWORD read = 0;
                while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &read, nullptr) && read) {
                }
                inputEnded = true;
            });
            PumpUntil([&] { return inputEnded.load(); }, 60000);
            reader.join();
        } else {
            code = 1;
        }
    }
    cef_shutdown();
    return code;
}
