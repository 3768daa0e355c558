// How the engine starts Chromium: headless, speaking DevTools over a pipe
// only its starter holds, on the profile folder the application gave as
// cache folder.
// The Windows command line is one string that the started program splits
// again (CommandLineToArgvW's rules, which Wine follows for a Unix program
// too), so every argument is quoted to come out of that split unchanged.
#pragma once

#include <string>
#include <vector>

namespace cefimpl::chromium {

// Chromium refuses to run its sandbox as root (as tests here and some
// containers run); it is left off only then.
enum class Sandbox { kOn, kOff };

// How the pipe reaches the browser and who else may look in.
struct DevToolsAccess {
    // Windows: the inheritable handles the browser reads its commands from
    // and writes its answers to, as "<read>,<write>". Empty: descriptors 3
    // and 4, as a Unix browser takes them.
    std::u16string ioPipes;
    // Also a DevTools port on loopback that any local program can reach:
    // only for tests that look into the pages, never by default.
    bool inspectionPort = false;
};

// Where the browser draws. Headless by default: pages reach the panels as
// screencast pictures. With `applicationPage`, the browser has windows on
// the display, starts with that page in a chromeless application window
// and lets it open popup windows (the panels' own, see PanelWindows).
struct BrowserDisplay {
    std::u16string applicationPage;
};

// The arguments after the program, in order; `browserSwitches` (what the
// application's engine switches ask for) come after the client's own.
std::vector<std::u16string> ChromiumArguments(
    const std::u16string& userDataDir, Sandbox sandbox = Sandbox::kOn,
    const DevToolsAccess& access = {}, const std::vector<std::u16string>& browserSwitches = {},
    const BrowserDisplay& display = {});

// A Unix browser is started through /bin/sh running this script with the
// arguments "sh", the profile folder, a name for the pipe's folder in it
// (new for each start), the browser and its arguments. The script makes the
// folder with two FIFOs, private to the user, and opens them as descriptors
// 3 and 4; says so with a marker through the answering one; waits for
// "go" and a line feed through the other, which tells it the starter holds
// its own ends; then removes the folder, with any left by earlier starts,
// and becomes the browser. Opening a FIFO blocks until its other side is
// open too, so the starter opens both read-write (which never blocks) as
// soon as they exist, and never asks after them by name otherwise: under
// Wine even a query of a FIFO's attributes can open it.
const char16_t* PipeLauncherScript();
// What the script writes once the pipe is wired, before the browser runs.
constexpr char kPipeLauncherMarker[] = "launching";
// What it waits for before it removes the names and starts the browser.
constexpr char kPipeLauncherGo[] = "go\n";
// The folder's name: a prefix all of them share, and a start's own.
constexpr char16_t kPipeFolderPrefix[] = u"devtools-pipe-";
// How long the launcher waits for its starter to open the FIFOs before it
// removes them and ends: longer than any start waits for the browser.
constexpr unsigned kPipeLauncherPatienceSeconds = 30;
// The launcher's arguments: sh's own, then the script's.
std::vector<std::u16string> PipeLauncherArguments(
    const std::u16string& profileFolder, const std::u16string& pipeFolderName,
    const std::u16string& browser, const std::vector<std::u16string>& arguments,
    unsigned patienceSeconds = kPipeLauncherPatienceSeconds);

// The program (quoted when it holds a blank; a file name holds no quote)
// and each argument, separated by blanks.
std::u16string WindowsCommandLine(const std::u16string& program,
                                  const std::vector<std::u16string>& arguments);

// One argument as the split gives it back: untouched when it has no blank,
// tab, line break or quote, else in quotes with quotes and the backslashes
// before them escaped.
std::u16string QuotedArgument(const std::u16string& argument);

}  // namespace cefimpl::chromium
