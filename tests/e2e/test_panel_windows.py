"""Panels that show Chromium's own window (--engine-panel-window): the page
is drawn by Chromium into a window of its own that an X agent placed inside
the panel, takes real clicks and keys, moves at its own rate in the game
window, and neither the browser nor the agent outlives the client."""

import os
import subprocess
import tempfile
import time

from browser_processes import browser_pids, describe_pids, kill_pids
from harness import click_at, wait_for, xdotool
from panel_case import PanelCase
from test_boss_key import saved


def agent_pids(cache):
    """Unix pids of the X agents whose FIFOs were in `cache`'s agents folder."""
    wanted = os.path.realpath(os.path.join(cache, "panel-agents"))
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        folder = words[-2].decode("utf-8", "replace") if len(words) > 2 else ""
        if folder and os.path.dirname(os.path.realpath(folder)) == wanted:
            found.append(int(entry))
    return found


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:  # gone meanwhile
        return ""


def x_focus():
    return subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                          text=True).stdout.strip()


def x_tree():
    """Chromium's and Wine's X windows, where they are, for a failure's message."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return "\n".join(line for line in tree.splitlines()
                     if "hromium" in line or "plover2" in line)


class PanelWindows(PanelCase):
    engine_args = ("--engine-panel-window",)

    def setUp(self):
        # The boss key Control + Alt + Z, registered at start.
        saved(b"1626\r\n")
        self.addCleanup(saved, None)
        super().setUp()

    def frame_visible(self):
        return next(w for w in self.client.top_windows()
                    if w["class"].startswith("AfxFrame"))["visible"]

    def test_the_login_page_shows_in_its_panel_and_takes_clicks_and_keys(self):
        self.assertTrue(any("--app=data:" in command_line(pid)
                            for pid in browser_pids(self.profile)),
                        "a headful browser with its app window; the client said %s"
                        % self.client.log()[-2000:])
        view = self.login_view()
        time.sleep(1.5)
        folder = tempfile.mkdtemp(prefix="panel-window-")
        # What the X server shows at the panel's place is Chromium's own picture.
        wait_for(lambda: self.against_chromium(self.login, view, folder) >= 40.0, timeout=15,
                 what=lambda: "the page in the login panel at %s, PSNR %.1f dB against "
                 "Chromium's own picture (in %s); the X windows: %s" % (
                     (view["client_x"], view["client_y"]),
                     self.against_chromium(self.login, view, folder), folder, x_tree()))
        self.shot("panel-window-login")

        for field, text in (("name", "player1"), ("password", "s3cret!")):
            self.click(self.login, view, "input[name=%s]" % field)
            typed = "document.querySelector('input[name=%s]').value" % field
            wait_for(lambda: self.reader.evaluate(
                self.login, "document.activeElement && document.activeElement.name") == field,
                timeout=10, what="the %s field focused by the click" % field)
            time.sleep(0.3)
            xdotool("type", text)
            wait_for(lambda: self.reader.evaluate(self.login, typed) == text, timeout=10,
                     what=lambda: "the typed %s, seen %r" % (field, self.reader.evaluate(
                         self.login, typed)))

    # The game window is maximised and borderless: where it covers the
    # screen (here always), Wine confines the pointer to it with a grab of
    # its own, X gives every click to Wine, and the panel hands them on.
    def test_the_boss_key_hides_and_shows_the_game_while_its_page_has_the_keyboard(self):
        # A page that stays put (the game page reloads once it has its marker).
        game = self.go(self.enter_game(), "/anim")
        self.reader.evaluate(game, "window.__keys = []; document.addEventListener('keydown', "
                                   "e => window.__keys.push(e.key), true); 1")
        view = self.game_view()
        click_at(view["client_x"] + view["width"] // 2, view["client_y"] + view["height"] // 2)
        time.sleep(0.5)
        xdotool("key", "q")
        wait_for(lambda: self.reader.evaluate(game, "window.__keys.join()") == "q", timeout=10,
                 what=lambda: "a key at the game page, seen %r; the X focus %s; %s" % (
                     self.reader.evaluate(game, "window.__keys.join()"), x_focus(), x_tree()))
        for shown in (False, True):
            xdotool("key", "ctrl+alt+z")
            wait_for(lambda: self.frame_visible() == shown, timeout=10,
                     what=lambda: "the game window %s by the boss key; the X focus %s; %s" % (
                         "shown" if shown else "hidden", x_focus(), x_tree()))
            if not shown:
                self.shot("panel-window-boss-hidden")
        # As with a hot key in any Windows program: the modifiers reach the
        # page, the key that completes the combination does not.
        keys = self.reader.evaluate(game, "window.__keys.join()").split(",")
        self.assertNotIn("z", keys, "the boss key never reaches the page")

    def test_the_game_panel_shows_a_moving_page(self):
        self.go(self.enter_game(), "/anim")
        self.assert_moving_to_the_far_corners(self.game_view(), "panel-window-anim")

    def test_nothing_of_it_outlives_a_killed_client(self):
        cache = os.path.dirname(self.profile)
        wait_for(lambda: agent_pids(cache), timeout=10, what="the client's X agent")
        browser = browser_pids(self.profile)
        self.assertTrue(browser, "the client's browser")
        kill_pids([self.client.process.pid])
        ended = time.monotonic()
        wait_for(lambda: not browser_pids(self.profile) and not agent_pids(cache), timeout=20,
                 what=lambda: "browser and agent gone (left: %s)" % describe_pids(
                     browser_pids(self.profile) + agent_pids(cache)))
        self.assertLess(time.monotonic() - ended, 5.0, "gone within 5 s of the kill")
