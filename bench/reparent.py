#!/usr/bin/env python3
"""Two ways of showing a page in a panel, side by side in one run:

- screencast: the client on its Chromium backend as shipped (headless
  Chromium, JPEG frames over DevTools, decoded and blitted by the panel);
- reparent: a headful Chromium on the same X display draws the page into
  its own X window, which is reparented into the panel's place inside the X
  window of a small Win32 program (bench/ReparentHost.cpp; Wine names a
  window's X window in its property "__wine_x11_whole_window"). Everything
  else would go over the same DevTools connection; here only the pages are
  driven over it.

For both, at the game panel's size: the login screen as shipped (its embers
animate) and a still page (/external), CPU of the client (or the host) plus
its Chromium plus the Wine server over ten seconds; /anim, the page's own
animation rate beside the frames that reached the screen (one panel pixel
polled at about 1 kHz) and the CPU meanwhile. For the reparented page,
where keyboard and mouse input go: typing into the login page's name field
after a click on it, the host's hot key (the boss key's way) and Alt+Tab
while the page has the keyboard, and whether a click on the host's own
caption strip brings the keyboard back to Wine's windows.

The headful Chromium and its host are a prototype kept here, outside the
client. Run after `make build`, alone on the machine's shared port 80:

    flock /tmp/plover-e2e.lock tools/with-display python3 bench/reparent.py
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import realengine as real  # noqa: E402
from harness import WINDOWS, wait_for, wine_env, xdotool  # noqa: E402
from page_reader import PageReader  # noqa: E402
from test_updates import demo_portal  # noqa: E402

HOST = os.path.join(WINDOWS, "bench", "ReparentHost.exe")
PORTAL = "http://127.0.0.1"
SECONDS = 10.0
VK_A = 0x41


# ---- X windows --------------------------------------------------------------------------

class XWindows:
    """Just enough of Xlib to move a foreign window into another."""

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name, args in (("XReparentWindow", [ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                ctypes.c_int]),
                           ("XMoveResizeWindow", [ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_uint, ctypes.c_uint]),
                           ("XMapWindow", [ctypes.c_ulong]),
                           ("XRaiseWindow", [ctypes.c_ulong])):
            getattr(x11, name).argtypes = [ctypes.c_void_p] + args
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        self.root = x11.XDefaultRootWindow(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def reparent(self, window, parent, x, y, width, height):
        self.x11.XReparentWindow(self.display, window, parent, x, y)
        self.x11.XMoveResizeWindow(self.display, window, x, y, width, height)
        self.x11.XMapWindow(self.display, window)
        self.x11.XRaiseWindow(self.display, window)
        self.x11.XSync(self.display, 0)

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value


# ---- The host window and the headful Chromium in it -----------------------------------

class Host:
    """ReparentHost.exe under our Wine, with its log."""

    def __init__(self, width, height):
        self.folder = tempfile.mkdtemp(prefix="bench-reparent-")
        self.log_path = os.path.join(self.folder, "host.log")
        self.process = subprocess.Popen(["wine", HOST, str(width), str(height),
                                         "Z:" + self.log_path.replace("/", "\\")],
                                        env=wine_env(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        first = wait_for(lambda: next((line for line in self.lines()
                                       if line.startswith("xwindow ")), None), timeout=30,
                         what="the host's X window")
        words = first.split()
        self.xwindow = int(words[1])
        self.panel = tuple(int(w) for w in words[2:6])  # x, y, width, height in that window
        if not self.xwindow:
            raise SystemExit("the host window has no __wine_x11_whole_window")

    def lines(self):
        try:
            with open(self.log_path) as log:
                return log.read().splitlines()
        except OSError:
            return []

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        for pid in real.wine_pids("ReparentHost.exe"):
            os.kill(pid, 9)
        shutil.rmtree(self.folder, ignore_errors=True)


class HeadfulChromium:
    """Debian's Chromium drawing on the X display, started as the client
    starts its own but without --headless, as an app window (no tabs, no
    address bar; with no window manager, no frame either)."""

    def __init__(self, url, width, height):
        self.profile = tempfile.mkdtemp(prefix="bench-headful-")
        self.process = subprocess.Popen(
            [real.figures.CHROMIUM, "--ozone-platform=x11", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
             "--disable-gpu", "--disable-background-networking", "--disable-component-update",
             "--no-sandbox", "--test-type", "--disable-features=Translate",
             "--window-position=0,0",
             "--window-size=%d,%d" % (width, height), "--app=" + url],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.reader = PageReader.from_profile(self.profile, timeout=30)
        self.page = self.reader.wait_for_page(url, timeout=30)
        self.xwindow = wait_for(self.find_window, timeout=20, what="Chromium's X window")

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], capture_output=True, text=True)
        windows = [int(w) for w in found.stdout.split()]
        return windows[0] if windows else None

    def pids(self):
        return real.chromium_pids(self.profile)

    def navigate(self, path):
        self.reader.evaluate(self.page, "location.href = %r" % (PORTAL + path))
        self.page = self.reader.wait_for_page(path, timeout=20)
        self.reader.wait_for(self.page, "document.readyState === 'complete'", timeout=20)

    def close(self):
        self.reader.close()
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        real.end_chromium(self.profile)
        shutil.rmtree(self.profile, ignore_errors=True)


# ---- Measuring ----------------------------------------------------------------------------

def cpu_over(groups, measure):
    """Share of one core per group of processes while `measure` runs, and
    what `measure` returned."""
    pids = [pid for members in groups.values() for pid in members]
    before = {pid: real.cpu_ticks(pid) for pid in pids}
    start = time.perf_counter()
    result = measure()
    seconds = time.perf_counter() - start
    tick = os.sysconf("SC_CLK_TCK")
    use = {name: sum(real.cpu_ticks(pid) - before[pid] for pid in members) / tick / seconds * 100
           for name, members in groups.items()}
    return use, result


def anim_rates(reader, page, screen, point, seconds=5.0):
    """The page's own animation rate and the frames the screen showed at
    `point`, over the same seconds."""
    frames = reader.evaluate(page, "window.animFrames")
    start = time.perf_counter()
    on_screen = real.screen_frames(screen, point, seconds)
    elapsed = time.perf_counter() - start
    return (reader.evaluate(page, "window.animFrames") - frames) / elapsed, on_screen


def screencast_path(screen):
    """The client as shipped: login screen CPU, then the game window's
    panel on /anim and on a still page."""
    session = real.RealClient()
    try:
        time.sleep(real.SETTLE)
        groups = {"client": real.wine_pids("Plover2.exe"),
                  "Chromium": real.chromium_pids(session.profile),
                  "wineserver": real.wine_pids("wineserver")}
        login, _ = cpu_over(groups, lambda: time.sleep(SECONDS))
        session.point_at_enter()
        xdotool("click", 1)
        panel = session.game_panel(session.game_frame())
        game = session.reader.wait_for_page("/game", timeout=30)
        session.navigate(game, "/anim")
        anim = session.reader.wait_for_page("/anim", timeout=20)
        session.reader.wait_for(anim, "window.animFrames > 0", timeout=20)
        time.sleep(2)
        groups["Chromium"] = real.chromium_pids(session.profile)
        point = (panel["client_x"] + panel["width"] // 2, panel["client_y"] + panel["height"] // 2)
        moving, rates = cpu_over(groups, lambda: anim_rates(session.reader, anim, screen, point))
        real.still_pages(session)
        groups["Chromium"] = real.chromium_pids(session.profile)
        still, _ = cpu_over(groups, lambda: time.sleep(SECONDS))
        return {"size": (panel["width"], panel["height"]), "login": login, "anim": moving,
                "rates": rates, "still": still}
    finally:
        session.close()


def reparent_path(screen, xwindows, size):
    """The headful Chromium in the host's panel: the same figures, then
    where input goes."""
    host = Host(*size)
    chromium = None
    try:
        chromium = HeadfulChromium(PORTAL + "/login", *size)
        x, y, width, height = host.panel
        xwindows.reparent(chromium.xwindow, host.xwindow, x, y, width, height)
        chromium.reader.wait_for(chromium.page, "document.readyState === 'complete'",
                                 timeout=20)
        time.sleep(real.SETTLE)
        real.screenshot(os.path.join(os.path.dirname(real.WINEPREFIX), "bench-reparent-login.png"))
        groups = {"host": real.wine_pids("ReparentHost.exe"), "Chromium": chromium.pids(),
                  "wineserver": real.wine_pids("wineserver")}
        login, _ = cpu_over(groups, lambda: time.sleep(SECONDS))
        figures = {"login": login}
        figures["input"] = input_reach(host, chromium, xwindows)
        chromium.navigate("/anim")
        time.sleep(2)
        groups["Chromium"] = chromium.pids()
        point = (x + width // 2, y + height // 2)
        figures["anim"], figures["rates"] = cpu_over(
            groups, lambda: anim_rates(chromium.reader, chromium.page, screen, point))
        figures["hidden"] = hidden_panel(host, chromium, groups, screen, point)
        chromium.navigate("/external")
        xdotool("mousemove", 5, 1000)
        time.sleep(real.IDLE_SETTLE)
        groups["Chromium"] = chromium.pids()
        figures["still"], _ = cpu_over(groups, lambda: time.sleep(SECONDS))
        return figures
    finally:
        if chromium:
            chromium.close()
        host.close()


def hidden_panel(host, chromium, groups, screen, point):
    """The host hidden as the boss key hides the game window (its X window
    unmapped, Chromium's inside it): the page's animation rate and the CPU
    meanwhile, and whether the panel shows the page moving once shown."""
    xdotool("mousemove", 200, 10)
    xdotool("click", 1)
    time.sleep(0.3)
    xdotool("key", "ctrl+alt+h")
    wait_for(lambda: any(line == "hotkey 2" for line in host.lines()), timeout=5,
             what="the host hidden")
    time.sleep(0.5)
    use, (page, shown) = cpu_over(groups, lambda: anim_rates(chromium.reader, chromium.page,
                                                              screen, point, seconds=4.0))
    wait_for(lambda: "shown" in host.lines(), timeout=15, what="the host shown again")
    time.sleep(1)
    _, after = anim_rates(chromium.reader, chromium.page, screen, point, seconds=2.0)
    return {"cpu": use, "page": page, "after": after}


def input_reach(host, chromium, xwindows):
    """Where keys and clicks go once the page is in the panel: a list of
    (what was done, what came of it). Under X a key goes to the focus
    window, or to the window under the pointer when that lies inside it."""
    reader, page = chromium.reader, chromium.page
    x, y = host.panel[:2]
    left, top = reader.element_centre(page, "input[name=name]")
    field = (int(x + left), int(y + top))
    caption = (200, 10)
    steps = []

    def focus_owner():
        focus = xwindows.focus()
        return {chromium.xwindow: "the page's window", host.xwindow: "the host's window",
                xwindows.root: "the root window", 1: "PointerRoot", 0: "none"}.get(
                    focus, "window %#x" % focus)

    def step(what, action):
        since = len(host.lines())
        before = reader.evaluate(page, "document.querySelector('input[name=name]').value")
        action()
        time.sleep(0.6)
        after = reader.evaluate(page, "document.querySelector('input[name=name]').value")
        steps.append((what, "page's field %r -> %r; host saw: %s; X focus now: %s"
                      % (before, after, ", ".join(host.lines()[since:]) or "nothing",
                         focus_owner())))

    def click(point):
        xdotool("mousemove", *point)
        xdotool("click", 1)
        time.sleep(0.3)

    step("click on the page's name field, type 'abc'",
         lambda: (click(field), xdotool("type", "--delay", "50", "abc")))
    step("boss key (ctrl+alt+z, the host's hot key), pointer on the page",
         lambda: xdotool("key", "ctrl+alt+z"))
    step("Alt+Tab, pointer on the page", lambda: xdotool("key", "alt+Tab"))
    step("pointer moved onto the host's caption strip (no click), type 'x'",
         lambda: (xdotool("mousemove", *caption), time.sleep(0.3), xdotool("key", "x")))
    step("boss key, pointer on the host's caption strip (no click)",
         lambda: xdotool("key", "ctrl+alt+z"))
    step("click on the host's caption strip, type 'a'",
         lambda: (click(caption), xdotool("key", "a")))
    step("boss key after that click", lambda: xdotool("key", "ctrl+alt+z"))
    step("pointer back on the page (no click), type 'y'",
         lambda: (xdotool("mousemove", *field), time.sleep(0.3), xdotool("key", "y")))
    step("click on the page's field again, type 'd'",
         lambda: (click(field), xdotool("key", "d")))
    return steps


# ---- The run ------------------------------------------------------------------------------

def total(use):
    return sum(use.values())


def cpu_text(use):
    return "%5.1f %% (%s)" % (total(use), ", ".join("%s %.1f" % (k, v) for k, v in use.items()))


def main():
    print("load average before: %.2f %.2f %.2f on %d cores" % (*os.getloadavg(),
                                                              os.cpu_count()))
    screen = real.ScreenPixels()
    xwindows = XWindows()
    portal = demo_portal()
    try:
        if "--reparent-only" in sys.argv:
            moved = reparent_path(screen, xwindows, (1276, 994))
            print_reparent(moved)
            return
        cast = screencast_path(screen)
        print("load average between: %.2f %.2f %.2f" % os.getloadavg())
        moved = reparent_path(screen, xwindows, cast["size"])
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        portal.stop()
        xwindows.close()
        screen.close()
    print("panel %d x %d; CPU in %% of one core (client or host + its Chromium + wineserver)"
          % cast["size"])
    print("  %-36s %-58s %s" % ("", "screencast (client as shipped)", "reparented Chromium"))
    for name, key in (("login screen as shipped", "login"), ("/anim", "anim"),
                      ("still page (/external)", "still")):
        print("  %-36s %-58s %s" % ("CPU, " + name, cpu_text(cast[key]), cpu_text(moved[key])))
    for name, figures in (("screencast", cast), ("reparented", moved)):
        page, shown = figures["rates"]
        print("  /anim %-12s page %5.1f fps, on screen %5.1f fps: ratio %.2f"
              % (name, page, shown, shown / page if page else 0))
    print_hidden(moved)
    print_input(moved)


def print_hidden(moved):
    hidden = moved["hidden"]
    print("reparented panel hidden with its window (the boss key's way): page %.1f fps, CPU %s;"
          " once shown again %.1f fps on screen" % (hidden["page"], cpu_text(hidden["cpu"]),
                                                   hidden["after"]))


def print_reparent(moved):
    """The reparented path's figures alone (--reparent-only, to try the
    prototype without the client's run before it)."""
    for key in ("login", "anim", "still"):
        print("CPU, %-8s %s" % (key, cpu_text(moved[key])))
    print("/anim page %.1f fps, on screen %.1f fps" % moved["rates"])
    print_hidden(moved)
    print_input(moved)


def print_input(moved):
    print("input with the page reparented into the host's panel:")
    for what, outcome in moved["input"]:
        print("  - %s: %s" % (what, outcome))


if __name__ == "__main__":
    main()
