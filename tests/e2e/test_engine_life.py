"""The life of the client's Chromium, read from the system rather than from
the client's word: its processes from /proc (every process of the browser
inherits the environment that points its XDG folders into the client's
profile), its listening sockets from ss. The client runs on its real
Chromium backend with the demo portal; the player's input is real.

Every case is bounded in time and ends whatever it started, by process id,
even when it fails."""

import os
import signal
import stat
import subprocess
import time
import unittest

from browser_processes import browser_pids, describe_pids, kill_pids
from harness import (Client, ClientTestCase, click_at, drag_window, screenshot,
                     settled_place, wait_for, what_shows)
from page_reader import PageReader, client_profile_dir
from test_login_screen import close_from_taskbar, message_boxes, wait_for_login_screen
from test_real_pages import ENGINE_BROWSER, NOTICE
from test_updates import demo_portal

# How long the browser may outlive its client, however the client ends.
GONE_WITHIN = 5.0
INSPECTION = "--engine-inspection-port"


def profile_dir(slot=1):
    """The Unix path of a client's profile: the first client's, or the one
    a later client beside it takes."""
    shared = client_profile_dir()
    return shared if slot == 1 else "%s-%d" % (shared, slot)


def kill_client(client):
    """kill -9 of the client's own Wine process: the process the harness
    started, which Wine turned into the client (its render sub-processes
    are others)."""
    kill_pids([client.process.pid])


def listening_pids():
    """The pids owning listening TCP sockets in this network namespace."""
    out = subprocess.run(["ss", "-Hltnp"], capture_output=True, text=True, check=True).stdout
    pids = set()
    for line in out.splitlines():
        for part in line.split("pid=")[1:]:
            pids.add(int(part.split(",")[0]))
    return pids


def wineserver_kill(env):
    """Ends every process of the prefix, then starts its services again
    detached from any output, as tools/with-display does: started by the
    next probe instead, they would hold its output open for ever."""
    detached = dict(env=env, check=False, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-k"], timeout=30, **detached)
    subprocess.run(["wineserver", "-p"], timeout=30, **detached)
    subprocess.run(["wine", "cmd.exe", "/c", "exit"], timeout=120, **detached)


class EngineLifeCase(ClientTestCase):
    """The demo portal on port 80, and cleanup of every client and browser a
    case starts."""

    def setUp(self):
        for slot in (1, 2, 3):
            self.end_browser(slot)
        self.portal = demo_portal()
        self.addCleanup(self.portal.stop)
        for slot in (1, 2, 3):
            self.addCleanup(self.end_browser, slot)

    def end_browser(self, slot):
        kill_pids(browser_pids(profile_dir(slot)))
        wait_for(lambda: not browser_pids(profile_dir(slot)), timeout=10,
                 what="the browser of profile %d gone" % slot)

    def start_client(self, *args, variant=None, automation=False):
        client = Client(variant=variant, backend="chromium", automation=automation, args=args)
        self.addCleanup(client.stop)
        client.start()
        return client

    def logins(self):
        return sum(1 for line in self.portal.log().splitlines() if "GET /login " in line)

    def wait_for_login_page(self, client, before, timeout=40):
        """The login page requested once more than `before`, by a running
        client that shows its login screen and no message."""
        wait_for(lambda: self.logins() > before, timeout=timeout,
                 what=lambda: "the login page; " + what_shows(client))
        wait_for_login_screen(client)
        self.assertEqual(message_boxes(client), [])


class TheBrowserEndsWithTheClient(EngineLifeCase):
    def ends(self):
        """Each way a client can end, as (name, how): how(client) ends it."""
        def quit_by_message(client):
            close_from_taskbar(client)

        def task_manager(client):
            subprocess.run(["wine", "taskkill", "/F", "/PID", str(client.pid)], env=client.env,
                           capture_output=True, timeout=60)

        def kill_9(client):
            kill_client(client)

        def prefix_ends(client):
            wineserver_kill(client.env)

        return (("quit", quit_by_message), ("task manager", task_manager),
                ("kill -9", kill_9), ("wineserver -k", prefix_ends))

    def test_within_five_seconds_however_it_ends_and_the_next_start_works(self):
        for name, end in self.ends():
            with self.subTest(end=name):
                before = self.logins()
                client = self.start_client()
                self.wait_for_login_page(client, before)
                pids = wait_for(lambda: browser_pids(profile_dir()), timeout=20,
                                what="the client's browser")
                self.assertGreater(len(pids), 1, "a browser of several processes")
                end(client)
                ended = time.monotonic()
                wait_for(lambda: not browser_pids(profile_dir()), timeout=GONE_WITHIN + 15,
                         what=lambda: "the browser gone after '%s' (left: %s)"
                         % (name, describe_pids(browser_pids(profile_dir()))))
                took = time.monotonic() - ended
                print("engine-life: %s: the last browser process gone %.2f s after the end"
                      % (name, took))
                self.assertLess(took, GONE_WITHIN, "the browser outlived '%s' by %.1f s"
                                % (name, took))
                client.wait_exit(timeout=30)
                client.stop()

        # A start after all that works on the shared profile, without a word.
        before = self.logins()
        client = self.start_client()
        self.wait_for_login_page(client, before)
        self.assertTrue(wait_for(lambda: browser_pids(profile_dir()), timeout=20,
                                 what="the new browser"))


class ASecondClient(EngineLifeCase):
    def start_timed(self, which):
        """A client started and waited for until it asks for its login page;
        the time that took is printed for the record."""
        before = self.logins()
        started = time.monotonic()
        client = self.start_client()
        self.wait_for_login_page(client, before)
        print("engine-life: the %s client's login page requested %.2f s after its start"
              % (which, time.monotonic() - started))
        return client

    def test_runs_beside_the_first_on_a_profile_of_its_own(self):
        first = self.start_timed("first")
        second = self.start_timed("second")
        self.assertTrue(browser_pids(profile_dir(1)), "the first client's browser")
        self.assertTrue(wait_for(lambda: browser_pids(profile_dir(2)), timeout=20,
                                 what="the second client's browser on a profile of its own"))
        # Each client's end takes only its own browser.
        kill_client(second)
        wait_for(lambda: not browser_pids(profile_dir(2)), timeout=GONE_WITHIN,
                 what=lambda: "the second client's browser gone (left: %s; the client said: %s)"
                 % (describe_pids(browser_pids(profile_dir(2))), second.log()[-1500:]))
        self.assertTrue(browser_pids(profile_dir(1)), "the first client's browser still runs")


class NobodyElseDrivesTheBrowser(EngineLifeCase):
    def test_the_browser_listens_on_no_port_and_its_pipe_has_no_name(self):
        before = self.logins()
        listening = listening_pids()
        client = self.start_client()
        self.wait_for_login_page(client, before)
        pids = wait_for(lambda: browser_pids(profile_dir()), timeout=20, what="the browser")
        for pid in pids:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().decode("utf-8", "replace").split("\0")
            self.assertFalse([a for a in command if a.startswith("--remote-debugging-port")],
                             command)
        self.assertFalse(set(pids) & (listening_pids() - listening),
                         "a browser process listens: %s" % subprocess.run(
                             ["ss", "-Hltnp"], capture_output=True, text=True).stdout)
        profile = profile_dir()
        self.assertFalse(os.path.exists(os.path.join(profile, "DevToolsActivePort")))
        # The FIFOs the pipe was made of have no names left to open.
        self.assertFalse(os.path.exists(os.path.join(profile, "devtools-pipe")))
        browser = min(pids)
        fifos = []
        for fd in ("3", "4"):
            target = os.stat("/proc/%d/fd/%s" % (browser, fd))
            fifos.append(stat.S_ISFIFO(target.st_mode))
        self.assertEqual(fifos, [True, True], "the browser's descriptors 3 and 4")



def login_view(client):
    """The engine browser window of the login panel."""
    return wait_for(lambda: next((w for w in client.windows()
                                  if w["class"] == ENGINE_BROWSER and w["visible"]
                                  and w["width"] > 600), None), what="the login panel")


def shows_band(view):
    """Whether the panel shows the band of a page or browser that died."""
    return screenshot().pixel(view["client_x"] + 4, view["client_y"] + 4) == NOTICE


def crash(reader, page):
    try:
        reader._call(page, "Page.crash", {}, timeout=2)
    except Exception:
        pass  # a crashed page answers nothing


class PanelsComeBack(EngineLifeCase):
    """On the login screen, which has no reload control: a panel whose page
    crashed or whose browser died comes back by itself; when it dies again
    soon after, a band says so, and a click on it brings the panel back."""

    def reader_on_login(self):
        reader = PageReader.from_profile(profile_dir(), timeout=30)
        self.addCleanup(reader.close)
        page = reader.wait_for_page("/login", timeout=30)
        reader.wait_for(page, "document.readyState === 'complete'", timeout=20)
        return reader, page

    def click_band(self, view):
        click_at(view["client_x"] + view["width"] // 2, view["client_y"] + 20)

    def test_a_crashed_login_page(self):
        before = self.logins()
        client = self.start_client(INSPECTION)
        self.wait_for_login_page(client, before)
        reader, page = self.reader_on_login()
        view = login_view(client)

        before = self.logins()
        crash(reader, page)
        wait_for(lambda: self.logins() > before, timeout=30,
                 what="the crashed login page loaded again by itself")
        wait_for(lambda: not shows_band(view), timeout=20, what="the panel without a band")

        page = reader.wait_for_page("/login", timeout=30)
        crash(reader, page)
        wait_for(lambda: shows_band(view), timeout=20, what="the band after a second crash")
        self.retry_from_band(view, "login-crashed-band")

    def retry_from_band(self, view, shot):
        """The band on screen is kept as `shot`; a click on it brings the
        page back and the band goes."""
        self.shot(shot)
        before = self.logins()
        self.click_band(view)
        wait_for(lambda: self.logins() > before, timeout=40, what="the page back on a click")
        wait_for(lambda: not shows_band(view), timeout=20, what="the band gone")

    def test_a_login_panel_whose_browser_died(self):
        before = self.logins()
        client = self.start_client()
        self.wait_for_login_page(client, before)
        view = login_view(client)

        first = wait_for(lambda: browser_pids(profile_dir()), timeout=20, what="the browser")
        before = self.logins()
        kill_pids(first)
        wait_for(lambda: self.logins() > before, timeout=40,
                 what=lambda: "the login page from a browser started again; " + client.log())
        second = wait_for(lambda: browser_pids(profile_dir()), timeout=20,
                          what="the new browser")
        self.assertFalse(set(first) & set(second))
        wait_for(lambda: not shows_band(view), timeout=20, what="the panel without a band")

        kill_pids(second)
        wait_for(lambda: shows_band(view), timeout=20, what="the band after a second end")
        self.retry_from_band(view, "login-browser-ended-band")


SLOW_BROWSER = """#!/bin/sh
# The real browser, started late from its second start on.
if [ -e "$0.started" ]; then sleep 12; fi
touch "$0.started"
exec /usr/bin/chromium "$@"
"""


class ARestartDoesNotFreezeTheClient(EngineLifeCase):
    def test_the_login_screen_moves_while_the_browser_starts_again(self):
        script, switch = browser_script(SLOW_BROWSER)
        before = self.logins()
        client = self.start_client(switch)
        self.wait_for_login_page(client, before)

        kill_pids(wait_for(lambda: browser_pids(profile_dir()), timeout=20, what="the browser"))
        # The new browser takes twelve seconds to come; meanwhile the player
        # drags the login screen, whose panel belongs to the engine's UI thread.
        wait_for(lambda: os.path.exists(script + ".started") and browser_pids(profile_dir()),
                 timeout=20, what="the browser being started again")
        started = time.monotonic()

        def locate():
            background = wait_for_login_screen(client)[0]
            return (background["x"], background["y"], background["width"], background["height"])

        before_drag, after_drag = drag_window(locate, (200, 15), (60, 40))
        took = time.monotonic() - started
        self.assertEqual(after_drag[:2], (before_drag[0] + 60, before_drag[1] + 40))
        self.assertLess(took, 10, "the drag waited for the browser")
        self.assertEqual(self.logins(), before + 1, "the new browser came before the drag ended")
        wait_for(lambda: self.logins() > before + 1, timeout=40,
                 what="the login page from the late browser")


def browser_script(text):
    """`text` as an executable stand-in for the browser; its Wine path."""
    import tempfile
    folder = tempfile.mkdtemp(prefix="stand-in-browser-")
    script = os.path.join(folder, "chromium")
    with open(script, "w") as f:
        f.write(text)
    os.chmod(script, 0o755)
    return script, "--engine-browser=Z:" + script.replace("/", "\\")


# The real browser, started eight seconds late.
LATE_BROWSER = """#!/bin/sh
sleep 8
exec /usr/bin/chromium "$@"
"""
# A browser that never answers and ends when its pipe closes.
SILENT_BROWSER = """#!/bin/sh
exec cat <&3 >/dev/null
"""
ENDED_AT_START = ("浏览器启动后立即退出，微端无法显示页面。\n"
                  "请检查浏览器能否单独运行，然后重新启动微端。")


class TheBrowserStartsBesideTheWindows(EngineLifeCase):
    """The login windows do not wait for the browser: they show while it
    starts, its pages come when it answers, and when it never does the
    player is told why; a client quitting meanwhile leaves nothing behind."""

    def test_the_login_screen_shows_while_the_browser_is_still_starting(self):
        script, switch = browser_script(LATE_BROWSER)
        before = self.logins()
        client = self.start_client(switch)
        wait_for_login_screen(client)
        self.assertEqual(self.logins(), before, "the login page came before the windows")
        self.assertEqual(message_boxes(client), [])
        self.wait_for_login_page(client, before)
        wait_for(lambda: not shows_band(login_view(client)), timeout=20,
                 what="the login panel without a band")

    def test_a_browser_that_ends_at_start_is_named_on_the_login_panel(self):
        client = self.start_client("--engine-browser=Z:\\bin\\true", automation=True)
        wait_for_login_screen(client)
        client.automation.wait_for_record(
            "chromium-notice", match=lambda r: r.fields[0] == ENDED_AT_START, timeout=40)
        view = login_view(client)
        wait_for(lambda: shows_band(view), timeout=20, what="the band")
        self.shot("login-browser-ended-at-start")
        self.assertEqual(message_boxes(client), [])
        close_from_taskbar(client)
        self.assertEqual(client.wait_exit(), 0)

    def test_a_client_quitting_while_its_browser_starts_leaves_no_process(self):
        script, switch = browser_script(SILENT_BROWSER)
        client = self.start_client(switch)
        wait_for_login_screen(client)
        waiting = wait_for(lambda: browser_pids(profile_dir()), timeout=20,
                           what="the browser being started")
        close_from_taskbar(client)
        self.assertEqual(client.wait_exit(), 0)
        wait_for(lambda: not browser_pids(profile_dir()), timeout=GONE_WITHIN,
                 what="the starting browser %s gone with its client" % waiting)


if __name__ == "__main__":
    unittest.main()
