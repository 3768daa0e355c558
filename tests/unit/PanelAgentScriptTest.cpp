// What the client tells the panels' X agent: the command lines the agent
// reads (tests/test_panel_agent.py sends the same lines to the agent on a
// real display), and a panel's place inside its top-level X window.
#include "cef/backend/chromium/PanelAgentScript.h"

#include <gtest/gtest.h>

#include "cef/backend/Utf8Codec.h"

#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>
#endif

namespace {

using namespace cefimpl::chromium;
using cefimpl::FromUtf8;
using cefimpl::ToUtf8;

TEST(PanelAgentScript, CommandsAreOneLineOfWordsEach) {
    PanelPlacement shown;
    shown.shown = true;
    shown.parent = 4194311;
    shown.x = 4;
    shown.y = 30;
    shown.width = 1276;
    shown.height = 994;
    PanelPlacement hidden = shown;
    hidden.shown = false;
    const struct {
        std::string line;
        std::string expected;
    } cases[] = {
        {ExpectCommand(3, 1276, 994), "expect 3 1276 994\n"},
        {PlaceCommand(3, shown), "place 3 1 4194311 4 30 1276 994\n"},
        {PlaceCommand(3, hidden), "place 3 0 4194311 4 30 1276 994\n"},
        {FocusCommand(3), "focus 3\n"},
        {ForgetCommand(3), "forget 3\n"},
        {HideTitledCommand("plover-panels-42"), "hide-titled plover-panels-42\n"},
        // Control + Alt + Z (RegisterHotKey's 2 | 1): X's Control and Mod1, keysym "z".
        {GrabCommand(9, 3, 'Z'), "grab 9 12 122\n"},
        {GrabCommand(9, 4 | 8, 0x71), "grab 9 65 65471\n"},  // Shift + Win + F2
        {GrabCommand(9, 2, 0xE5), ""},                       // no keysym: nothing to grab
        {UngrabCommand(9), "ungrab 9\n"},
        // A title never splits into a second command.
        {HideTitledCommand("a\nforget 3"), "hide-titled a forget 3\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(PanelAgentScript, APanelsPlaceIsItsClientOriginInsideTheTopLevelWindow) {
    const ScreenRect game = {100, 50, 1380, 1074};
    const struct {
        const char* what;
        int left, top, width, height;
        bool visible;
        unsigned long parent;
        PanelPlacement expected;
    } cases[] = {
        {"below the caption, inside the edge",
         104,
         76,
         1272,
         994,
         true,
         77,
         {true, 77, 4, 26, 1272, 994}},
        {"hidden", 104, 76, 1272, 994, false, 77, {false, 77, 4, 26, 1272, 994}},
        // Wine names the X window only once the top-level window is shown.
        {"no X window yet", 104, 76, 1272, 994, true, 0, {false, 0, 4, 26, 1272, 994}},
        {"no area", 104, 76, 0, 994, true, 77, {false, 77, 4, 26, 0, 994}},
        {"moved partly out of its window",
         90,
         40,
         300,
         200,
         true,
         77,
         {true, 77, -10, -10, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlacementOf(game, c.left, c.top, c.width, c.height, c.visible, c.parent),
                  c.expected);
    }
}

#ifndef _WIN32
// The launcher under a real /bin/sh, with a shell standing in for Python:
// the stand-in reports what it was given and what it found.
TEST(PanelAgentScript, TheLauncherMakesPrivateFifosAndRunsTheAgentOnThem) {
    char base[] = "/tmp/panel-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string agents = std::string(base) + "/panel-agents";
    const std::string report = std::string(base) + "/report";
    const std::string standIn =
        "{ [ -p \"$0/to-agent\" ] && [ -p \"$0/from-agent\" ] && "
        "echo fifos; stat -c %a \"$0\"; echo \"$0\"; } > " +
        report;
    const auto arguments = PanelAgentArguments(FromUtf8(agents), u"agent-9-1", u"/bin/sh");
    std::vector<std::string> words = {"/bin/sh"};
    for (size_t i = 0; i + 1 < arguments.size(); ++i) words.push_back(ToUtf8(arguments[i]));
    words.push_back(standIn);  // in place of the agent's script
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv("/bin/sh", argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report);
    std::string fifos, mode, folder;
    std::getline(in, fifos);
    std::getline(in, mode);
    std::getline(in, folder);
    EXPECT_EQ(fifos, "fifos");
    EXPECT_EQ(mode, "700") << "nobody else may open the FIFOs";
    EXPECT_EQ(folder, agents + "/agent-9-1");
    std::system(("rm -rf " + std::string(base)).c_str());
}
#endif

}  // namespace
