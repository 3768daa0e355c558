// Chromium's start-up arguments, and quoting that survives the Windows
// command-line split.
#include "cef/backend/chromium/ChromiumCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#endif

namespace {

using namespace cefimpl::chromium;

// The split CommandLineToArgvW does after the program name: the reference
// the quoting must survive, written out independently here.
std::vector<std::u16string> SplitArguments(const std::u16string& line) {
    // Arguments are collected in order. A line that is empty or only blanks gives an empty vector.
    std::vector<std::u16string> arguments;
    // The outer loop (one argument) and the inner loop (one character) share this one index, so
    // each pass of the outer loop starts where the last argument ended.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        // Blanks at the end of the line produce no trailing empty argument.
        if (i == line.size()) break;
        std::u16string argument;
        bool inQuotes = false;
        // Inside quotes, blanks are part of the argument. Outside quotes, the first blank ends it.
        for (; i < line.size() && (inQuotes || (line[i] != u' ' && line[i] != u'\t')); ++i) {
            // A run of backslashes is counted before it is copied, because its meaning depends on
            // what follows. For example, three backslashes then a quote give one backslash and a
            // literal quote.
            size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
            if (i < line.size() && line[i] == u'"') {
                argument.append(slashes / 2, u'\\');
                // An odd count means the last backslash escapes the quote, which is kept. An even
                // count means the quote opens or closes quoting and is dropped, so "a b" gives a
                // b.
                if (slashes % 2) {
                    argument += u'"';
                } else {
                    inQuotes = !inQuotes;
                }
            } else {
                // Backslashes that are not followed by a quote are all literal, so C:\path\to\dir
                // comes through unchanged.
                argument.append(slashes, u'\\');
                // Backslashes at the very end of the line are already appended, so the argument is
                // finished.
                if (i == line.size()) break;
                // The backslash run may have moved i onto a blank that the for condition has not
                // checked yet, so the unquoted-blank test is repeated here.
                if (!inQuotes && (line[i] == u' ' || line[i] == u'\t')) break;
                argument += line[i];
            }
        }
        // An argument written only as "" still gets pushed, as an empty string, which is how an
        // empty argument survives the round trip.
        arguments.push_back(argument);
    }
    return arguments;
}

TEST(ChromiumCommandLine, StartsHeadlessOnThePipeAndTheGivenProfile) {
    // These switches follow the transport switches in every case here and come before the sandbox
    // switch and the start page.
    const std::vector<std::u16string> after = {
        u"--user-data-dir=C:\\users\\me\\Temp\\cache",
        u"--no-first-run",
        u"--no-default-browser-check",
        u"--disable-gpu",
        u"--disable-background-networking",
        u"--disable-component-update",
    };
    // Given inherited handles, the arguments carry --remote-debugging-io-pipes with the same text.
    DevToolsAccess windowsPipes;
    windowsPipes.ioPipes = u"1234,5678";
    DevToolsAccess inspected;
    // With inspectionPort set, --remote-debugging-port=0 is added after the pipe switch.
    inspected.inspectionPort = true;
    const struct {
        const char* what;
        Sandbox sandbox;
        DevToolsAccess access;
        // transport holds the switches that go after --remote-debugging-pipe; end holds what
        // follows the profile switches.
        std::vector<std::u16string> transport;  // after the first, before the profile
        std::vector<std::u16string> end;
    } cases[] = {
        {"descriptors 3 and 4", Sandbox::kOn, {}, {}, {u"about:blank"}},
        {"without the sandbox", Sandbox::kOff, {}, {}, {u"--no-sandbox", u"about:blank"}},
        {"inherited Windows handles",
         Sandbox::kOn,
         windowsPipes,
         {u"--remote-debugging-io-pipes=1234,5678"},
         {u"about:blank"}},
        // Never by default: a port any local program can use.
        {"a port for tests",
         Sandbox::kOn,
         inspected,
         {u"--remote-debugging-port=0"},
         {u"about:blank"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its expected list from the two fixed leading switches, its transport
        // switches, the common switches and its end. Without the sandbox, for example, that is the
        // two leading switches, six common switches, --no-sandbox and about:blank.
        std::vector<std::u16string> expected = {u"--headless=new", u"--remote-debugging-pipe"};
        expected.insert(expected.end(), c.transport.begin(), c.transport.end());
        expected.insert(expected.end(), after.begin(), after.end());
        expected.insert(expected.end(), c.end.begin(), c.end.end());
        // No extra switches or display are passed here, so the defaults are what is checked.
        EXPECT_EQ(ChromiumArguments(u"C:\\users\\me\\Temp\\cache", c.sandbox, c.access), expected);
    }
}

TEST(ChromiumCommandLine, WithAnApplicationPageTheBrowserHasWindowsAndStartsInIt) {
    BrowserDisplay display;
    display.applicationPage = u"data:text/html,<title>plover-panels-7</title>";
    // The fourth argument holds the client's own switches. With an application page, the browser
    // starts with windows instead of headless.
    const std::vector<std::u16string> arguments =
        ChromiumArguments(u"/tmp/profile", Sandbox::kOn, {}, {u"--disable-web-security"}, display);
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), u"--headless=new"), 0);
    EXPECT_EQ(arguments.front(), u"--remote-debugging-pipe");
    EXPECT_EQ(arguments.back(), u"--app=data:text/html,<title>plover-panels-7</title>");
    // Each wanted switch must appear exactly once. --disable-web-security comes from the client,
    // and the others are expected without the client asking.
    for (const char16_t* wanted : {u"--disable-popup-blocking", u"--ozone-platform=x11",
                                   u"--disable-web-security", u"--disable-gpu"}) {
        // std::count compares each std::u16string element with the char16_t pointer, so the check
        // is by content.
        EXPECT_EQ(std::count(arguments.begin(), arguments.end(), wanted), 1);
    }
    // The application page replaces about:blank as the start page.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), u"about:blank"), 0);
}

TEST(ChromiumCommandLine, TheEngineSwitchesComeAfterTheClientsOwnAndNeverTwice) {
    const std::vector<std::u16string> arguments = ChromiumArguments(
        u"/p", Sandbox::kOff, {}, {u"--disable-web-security", u"--no-sandbox", u"--disable-gpu"});
    // Only the last three arguments are compared: the sandbox switch, the client's remaining
    // switch, then the start page.
    const std::vector<std::u16string> tail(arguments.end() - 3, arguments.end());
    EXPECT_EQ(tail, (std::vector<std::u16string>{u"--no-sandbox", u"--disable-web-security",
                                                 u"about:blank"}));
    // --disable-gpu is wanted once, even though both the client list and the engine's own set hold
    // it.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), u"--disable-gpu"), 1);
}

TEST(ChromiumCommandLine, TheLauncherGetsItsScriptTheFifoFolderAndTheBrowser) {
    // The profile holds a blank, and so does one browser argument, so the split below has to
    // rebuild them through quoting.
    const std::vector<std::u16string> launcher = PipeLauncherArguments(
        u"/tmp/p q", u"devtools-pipe-1", u"/usr/bin/chromium", {u"--headless=new", u"x y"});
    // After -c, sh takes the script, then "sh" as $0, so the profile becomes $1. The "30" is the
    // patience filled in when none is given.
    const std::vector<std::u16string> expected = {u"-c",
                                                  PipeLauncherScript(),
                                                  u"sh",
                                                  u"/tmp/p q",
                                                  u"devtools-pipe-1",
                                                  u"30",
                                                  u"/usr/bin/chromium",
                                                  u"--headless=new",
                                                  u"x y"};
    EXPECT_EQ(launcher, expected);
    // The script's quotes and backslashes come through the Windows split.
    std::vector<std::u16string> split =
        SplitArguments(WindowsCommandLine(u"Z:\\bin\\sh", launcher));
    ASSERT_FALSE(split.empty());
    split.erase(split.begin());
    EXPECT_EQ(split, expected);
}

// quoted is the exact text QuotedArgument must produce for argument.
struct QuoteCase {
    std::u16string argument;
    std::u16string quoted;
};

TEST(ChromiumCommandLine, QuotesOnlyWhatTheSplitWouldChange) {
    // Text without blanks, tabs or quotes stays bare, even with backslashes. Otherwise it is
    // wrapped in quotes, and backslashes are doubled only before a quote. A trailing backslash is
    // doubled too, because the closing quote follows it.
    const QuoteCase cases[] = {
        {u"--no-first-run", u"--no-first-run"},
        {u"C:\\path\\to\\dir", u"C:\\path\\to\\dir"},  // backslashes alone are literal
        {u"", u"\"\""},
        {u"a b", u"\"a b\""},
        {u"tab\there", u"\"tab\there\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"--user-data-dir=C:\\My Cache\\", u"\"--user-data-dir=C:\\My Cache\\\\\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},
        {u"\u4E2D \u6587", u"\"\u4E2D \u6587\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(QuotedArgument(c.argument), c.quoted);
        // Each quoted form must also split back into exactly the one original argument.
        EXPECT_EQ(SplitArguments(QuotedArgument(c.argument)),
                  std::vector<std::u16string>{c.argument});
    }
}

TEST(ChromiumCommandLine, TheWholeLineSplitsBackIntoTheArguments) {
    const std::vector<std::u16string> arguments =
        ChromiumArguments(u"C:\\users\\Jo \"J\" Doe\\Application Data\\cache\\");
    const std::u16string line = WindowsCommandLine(u"Z:\\usr\\bin\\chromium", arguments);
    EXPECT_EQ(line.substr(0, 20), u"Z:\\usr\\bin\\chromium ");
    EXPECT_EQ(SplitArguments(line.substr(20)), arguments);
    // A program path with blanks is quoted as a whole.
    EXPECT_EQ(WindowsCommandLine(u"C:\\Program Files\\Chromium\\chrome.exe", {u"x"}),
              u"\"C:\\Program Files\\Chromium\\chrome.exe\" x");
}

#ifndef _WIN32
// The launcher itself, run by the system's sh as Wine runs it, with a
// stand-in browser that echoes what its descriptor 3 reads to its
// descriptor 4: the FIFOs are made private, opened as the client opens
// them, the marker comes first, and the end of the input ends the browser.
class PipeLauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the Xs in place and creates the folder with owner-only permissions. The
        // array must be writable, so it is not a literal pointer.
        char folder[] = "/tmp/plover-launcher-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_profile = folder;
        // What an earlier start left: the launcher clears it.
        ASSERT_EQ(mkdir((m_profile + "/devtools-pipe-old").c_str(), 0700), 0);
        ASSERT_EQ(mkfifo((m_profile + "/devtools-pipe-old/to-browser").c_str(), 0600), 0);
        // This folder is only named here. The launcher creates it.
        m_fifos = m_profile + "/devtools-pipe-new";
    }
    void TearDown() override {
        // m_pid is positive only while a launcher has not been reaped, so a finished test does not
        // kill a reused pid.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        // Removes the profile along with anything the launcher left.
        std::system(("rm -rf " + m_profile).c_str());
    }

    // Each char16_t is truncated to a char, which reproduces the text only for ASCII, as all the
    // paths and switches here are.
    static std::string Narrow(const std::u16string& text) {
        return std::string(text.begin(), text.end());
    }

    void Launch(unsigned patienceSeconds = kPipeLauncherPatienceSeconds) {
        std::vector<std::string> arguments = {"/bin/sh"};
        for (const std::u16string& argument : PipeLauncherArguments(
                 std::u16string(m_profile.begin(), m_profile.end()), u"devtools-pipe-new",
                 u"/bin/sh", {u"-c", u"exec cat <&3 >&4"}, patienceSeconds)) {
            arguments.push_back(Narrow(argument));
        }
        // The launcher runs in a child, so the test can open the FIFOs and later reap the launcher
        // by m_pid.
        m_pid = fork();
        if (m_pid == 0) {
            // Every process the launcher starts inherits the mark.
            setenv("PLOVER_LAUNCHER_TEST", m_profile.c_str(), 1);
            std::vector<char*> argv;
            // execv takes non-const char pointers. These point into the child's own copy of
            // arguments, which lives until the exec.
            for (std::string& argument : arguments) argv.push_back(&argument[0]);
            argv.push_back(nullptr);
            execv("/bin/sh", argv.data());
            // Reached only if execv fails. _exit avoids running the parent's atexit handlers and
            // flushing its buffers a second time in the child.
            _exit(127);
        }
    }

    // Opened read-write as soon as it exists: never blocks.
    int AwaitFifo(const char* name) {
        // name begins with "/", so it is appended straight to the folder path.
        const std::string path = m_fifos + name;
        // At most 500 polls 10 ms apart, about five seconds, for the launcher to create the FIFO.
        for (int i = 0; i < 500; ++i) {
            struct stat status;
            if (stat(path.c_str(), &status) == 0) {
                EXPECT_TRUE(S_ISFIFO(status.st_mode));
                // Any permission bit for group or others lets another user open the FIFO.
                EXPECT_EQ(status.st_mode & 077, 0u) << "others may open " << name;
                // This end counts as both reader and writer, so the launcher's own opens of the
                // FIFO can complete.
                return open(path.c_str(), O_RDWR);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // -1 means the FIFO never appeared; the callers check this with ASSERT_GE.
        return -1;
    }

    // Whether the launcher ended within `seconds`.
    bool Ended(int seconds) {
        // seconds × 100 polls 10 ms apart. Ended(10), for example, waits up to ten seconds.
        for (int i = 0; i < seconds * 100; ++i) {
            // With WNOHANG, waitpid returns 0 while the child still runs. Once reaped, m_pid is
            // cleared so TearDown leaves it alone.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Whether, within two seconds, no process carries this run's mark.
    bool NoneLeft() const {
        // Launch sets exactly this entry, and every descendant inherits it, so a match identifies
        // a process from this run.
        const std::string mark = "PLOVER_LAUNCHER_TEST=" + m_profile;
        for (int i = 0; i < 200; ++i) {
            if (!MarkedProcessRuns(mark)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Only numeric entries in /proc are processes. Each one's environ is read as NUL-separated
    // NAME=value entries.
    static bool MarkedProcessRuns(const std::string& mark) {
        DIR* proc = opendir("/proc");
        bool found = false;
        // If /proc cannot be opened, the loop never runs and no process counts as found.
        while (dirent* entry = proc ? readdir(proc) : nullptr) {
            if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
            // A process that has exited, or whose environ cannot be read, leaves the stream
            // failed, and the loop below simply finds nothing.
            std::ifstream environ(std::string("/proc/") + entry->d_name + "/environ");
            std::string variable;
            while (!found && std::getline(environ, variable, '\0')) found = variable == mark;
            if (found) break;
        }
        if (proc) closedir(proc);
        return found;
    }

    // Reads byte by byte up to a NUL, the end of input or an error. The NUL itself is not part of
    // the result.
    static std::string ReadMessage(int fd) {
        std::string message;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\0') message += c;
        return message;
    }

    // The mkdtemp folder that stands in for the browser profile.
    std::string m_profile;
    // The FIFO folder the launcher is told to create inside the profile.
    std::string m_fifos;
    // -1 whenever there is no launcher left to kill or reap.
    pid_t m_pid = -1;
};

TEST_F(PipeLauncherRun, WiresTheFifosToDescriptorsThreeAndFourAndRemovesTheirNames) {
    Launch();
    // The read-write opens let the launcher's opens go through before the client-style ends exist.
    const int toWide = AwaitFifo("/to-browser");
    const int fromWide = AwaitFifo("/from-browser");
    ASSERT_GE(toWide, 0);
    ASSERT_GE(fromWide, 0);
    // The marker must arrive on from-browser before anything the browser writes.
    EXPECT_EQ(ReadMessage(fromWide), kPipeLauncherMarker);
    // One direction each, as the client keeps them; the wide ends go.
    const int to = open((m_fifos + "/to-browser").c_str(), O_WRONLY);
    const int from = open((m_fifos + "/from-browser").c_str(), O_RDONLY);
    // Once the wide ends close, only the client-style ends keep each FIFO open, so closing them
    // later gives the browser end of input.
    close(toWide);
    close(fromWide);
    // The first three bytes of kPipeLauncherGo release the browser. The message after them is
    // eight characters plus its NUL, nine bytes.
    ASSERT_EQ(write(to, kPipeLauncherGo, 3), 3);
    ASSERT_EQ(write(to, "{\"id\":1}\0", 9), 9);
    EXPECT_EQ(ReadMessage(from), "{\"id\":1}") << "what the browser read after the go";
    struct stat status;
    // The names are removed while the pipes stay connected, because open descriptors outlive the
    // unlinking.
    EXPECT_NE(stat(m_fifos.c_str(), &status), 0) << "the FIFOs still have names";
    EXPECT_NE(stat((m_profile + "/devtools-pipe-old").c_str(), &status), 0)
        << "an earlier start's folder is still there";
    // Our end closes: the browser reads the end of its input and goes, and
    // its end closes in turn.
    close(to);
    char c;
    // A read of 0 is end of input: cat exited, and with it the last writer of from-browser.
    EXPECT_EQ(read(from, &c, 1), 0);
    close(from);
    int exit = 0;
    // The launcher must have exited normally with status 0 once the browser ended.
    EXPECT_EQ(waitpid(m_pid, &exit, 0), m_pid);
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
    EXPECT_TRUE(NoneLeft()) << "a launcher process is left";
}

TEST_F(PipeLauncherRun, EndsAndRemovesItsFifosWhenNobodyOpensThem) {
    // The client died before it opened the FIFOs: without the watchdog the
    // launcher would wait in its open for ever.
    Launch(1);
    // Ten seconds leaves room for that one-second patience plus start-up and clean-up.
    ASSERT_TRUE(Ended(10)) << "the launcher still waits for its starter";
    struct stat status;
    EXPECT_NE(stat(m_fifos.c_str(), &status), 0) << "the FIFOs still have names";
    EXPECT_TRUE(NoneLeft()) << "a launcher process is left";
}
#endif

}  // namespace
