#include "cef/backend/chromium/ChromiumCommandLine.h"

#include <algorithm>

namespace cefimpl::chromium {
namespace {

bool NeedsQuotes(const std::u16string& argument) {
    return argument.empty() || argument.find_first_of(u" \t\n\v\"") != std::u16string::npos;
}

}  // namespace

std::vector<std::u16string> ChromiumArguments(const std::u16string& userDataDir, Sandbox sandbox,
                                              const DevToolsAccess& access,
                                              const std::vector<std::u16string>& browserSwitches,
                                              const BrowserDisplay& display) {
    const bool windowed = !display.applicationPage.empty();
    std::vector<std::u16string> arguments;
    if (!windowed) arguments.push_back(u"--headless=new");
    // No port: a pipe reaches only the process that holds its ends, and
    // the browser quits when they close, however its starter ended.
    arguments.push_back(u"--remote-debugging-pipe");
    if (!access.ioPipes.empty())
        arguments.push_back(u"--remote-debugging-io-pipes=" + access.ioPipes);
    // Port 0: Chromium picks a free port and reports it in the profile.
    if (access.inspectionPort) arguments.push_back(u"--remote-debugging-port=0");
    arguments.insert(arguments.end(),
                     {
                         u"--user-data-dir=" + userDataDir,
                         u"--no-first-run",
                         u"--no-default-browser-check",
                         // Frames come to us as screencast pictures; Wine offers no GPU.
                         u"--disable-gpu",
                         // No downloads of its own components and lists at start-up: the
                         // browser shows the portal's pages and nothing else.
                         u"--disable-background-networking",
                         u"--disable-component-update",
                     });
    if (sandbox == Sandbox::kOff) arguments.push_back(u"--no-sandbox");
    if (windowed) {
        arguments.insert(arguments.end(),
                         {
                             // The windows the agent takes into the panels are X windows.
                             u"--ozone-platform=x11",
                             // The application page opens the panels' windows without a click.
                             u"--disable-popup-blocking",
                             // No bars of Chromium's own over a panel's page.
                             u"--disable-features=Translate",
                         });
    }
    for (const std::u16string& browserSwitch : browserSwitches) {
        if (std::find(arguments.begin(), arguments.end(), browserSwitch) == arguments.end())
            arguments.push_back(browserSwitch);
    }
    arguments.push_back(windowed ? u"--app=" + display.applicationPage : u"about:blank");
    return arguments;
}

const char16_t* PipeLauncherScript() {
    // umask: nobody but this user may open the FIFOs while they have names.
    // A watchdog ends the launcher when its starter never opens the FIFOs
    // (a client killed in that instant): an open of a FIFO waits for ever.
    // Ended early, it ends its sleep by $!, which the shell sets with the
    // sleep itself: an end between the two would otherwise leave the sleep.
    // With KILL: a sleep forked but not yet started still has the shell's
    // handler, which would take a TERM and lose it in the exec; the sleep
    // would then outlive the client by up to its whole patience.
    return u"p=$1; d=$1/$2; t=$3; shift 3; umask 077; "
           u"for old in \"$p\"/devtools-pipe-*; do [ \"$old\" = \"$d\" ] || rm -rf \"$old\"; done; "
           u"mkdir \"$d\" && mkfifo \"$d/to-browser\" \"$d/from-browser\" || exit 1; "
           u"(trap 'kill -9 $! 2>/dev/null; exit 0' TERM; sleep \"$t\" & s=$!; "
           u"wait $s && { rm -rf \"$d\"; kill $$; }) </dev/null >/dev/null 2>&1 & w=$!; "
           u"exec 3<\"$d/to-browser\" 4>\"$d/from-browser\" 0</dev/null; "
           u"printf 'launching\\0' >&4; "
           u"read -r go <&3; kill $w; rm -rf \"$d\"; [ \"$go\" = go ] || exit 1; "
           u"exec \"$@\"";
}

std::vector<std::u16string> PipeLauncherArguments(const std::u16string& profileFolder,
                                                  const std::u16string& pipeFolderName,
                                                  const std::u16string& browser,
                                                  const std::vector<std::u16string>& arguments,
                                                  unsigned patienceSeconds) {
    const std::string patience = std::to_string(patienceSeconds);
    std::vector<std::u16string> launcher = {
        u"-c",         PipeLauncherScript(), u"sh",
        profileFolder, pipeFolderName,       std::u16string(patience.begin(), patience.end()),
        browser};
    launcher.insert(launcher.end(), arguments.begin(), arguments.end());
    return launcher;
}

std::u16string WindowsCommandLine(const std::u16string& program,
                                  const std::vector<std::u16string>& arguments) {
    // The program name is split by quotes alone, without escapes.
    std::u16string line =
        program.find_first_of(u" \t") == std::u16string::npos ? program : u"\"" + program + u"\"";
    for (const std::u16string& argument : arguments) line += u" " + QuotedArgument(argument);
    return line;
}

std::u16string QuotedArgument(const std::u16string& argument) {
    if (!NeedsQuotes(argument)) return argument;
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape it; elsewhere they are literal.
        quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        quoted += c;
        backslashes = 0;
    }
    // ... and before the closing quote they must not escape it.
    quoted.append(2 * backslashes, u'\\');
    return quoted + u"\"";
}

}  // namespace cefimpl::chromium
