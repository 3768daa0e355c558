#!/usr/bin/env python3
"""The client on its Chromium backend with the demo portal, in one run:

1. Click to game: the time from the player's click on "进入游戏" on the real
   login page to the game page shown in the game window. "Shown" is read
   off the X screen: a set of points inside the game window's panel whose
   colours, once the game page has settled, stay put and differ from what
   the screen showed there before the click (the login screen); the game
   page is shown when three quarters of them have those colours. Found in
   an untimed first run, then timed over fresh clients (median). The time
   the panel first differs from the login screen at all (the game window
   with whatever it paints first) is printed beside it.
2. Frame rate: the game panel is sent to /anim, whose colour changes on
   every animation frame. Over three windows of five seconds: the page's
   own animation rate and the frames the client's panel decoded and
   painted (counts the engine keeps and the automation channel's "frames"
   tells); in the second, one screen pixel in the panel polled at about
   1 kHz also counts the frames that reached the screen; in the third, a
   second DevTools connection runs a screencast of its own on the same page
   target with the client's parameters, Chromium's own rate beside the
   client's.
3. Idle CPU: every page sent to a page that does not move (/external),
   then the CPU time of the client's processes, its Chromium's and the
   Wine server's over ten seconds, from /proc, with the frames the panels
   decoded meanwhile. For comparison the same on the login screen as
   shipped, whose page animates (taken in the untimed first run).
4. A still page (/bbs, text) in the game panel: the panel's pixels on the
   X screen against Chromium's own PNG screenshot of the page (PSNR).
5. Start-up: from the process start to the login page's first picture on
   screen (most of a set of learned points showing it), beside Chromium
   alone started the same way on the same page, from its start to the
   page's first paint; and to the three login windows visible, beside a
   bare Win32 window under the same Wine.
6. Memory at the login screen: the client's own processes beside a bare
   window, with its Chromium's reported beside them.

A table at the end lists every figure with its reference, ratio and goal.

Run after `make build`, alone on the machine's shared port 80:

    flock /tmp/plover-e2e.lock tools/with-display python3 bench/realengine.py [runs]

With --startup only figures 5 and 6 are taken.

With --panel-window the two ways a panel can show its page are measured
side by side in one run, one client after the other: as shipped (Chromium's
screencast pictures) and with --engine-panel-window (Chromium's own window
inside the panel): the login screen's CPU as shipped, /anim in the game
panel at its full size (the page's rate against the frames on the screen,
and the CPU meanwhile), a still page's CPU (/external everywhere) and the
CPU and page rate of /anim while the game panel is hidden; medians of
[runs] clients per way.
"""

import ctypes
import json
import os
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import (WINEPREFIX, Client, client_exe, screenshot, wait_for, wine_env,  # noqa: E402
                     xdotool)
from page_reader import PageReader, WebSocket, client_profile_dir  # noqa: E402
from test_updates import demo_portal  # noqa: E402
import engine_figures as figures  # noqa: E402

ENGINE_BROWSER = "AshgroveEngineBrowser"
SETTLE = 3.0        # seconds a page is given before its colours count as its own
IDLE_SETTLE = 5.0   # seconds after the last animation before idle is measured
SAMPLE_SECONDS = 5.0
IDLE_SECONDS = 10.0


# ---- The X screen, a pixel at a time --------------------------------------------------

class ScreenPixels:
    """Pixels of the X screen read with XGetImage, about 0.1 ms each: fast
    enough to poll a few dozen points every couple of milliseconds."""

    ALL_PLANES = ctypes.c_ulong(-1)
    Z_PIXMAP = 2

    def __init__(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.display:
            raise SystemExit("no X display")
        self.root = x11.XDefaultRootWindow(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, self.ALL_PLANES,
                                   self.Z_PIXMAP)
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return (value >> 16) & 255, (value >> 8) & 255, value & 255

    def pixels(self, points):
        return [self.pixel(x, y) for x, y in points]


def distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


# ---- One client on the real engine ------------------------------------------------------

def chromium_pids(profile):
    """The Chromium using this profile folder and every process below it."""
    wanted = os.path.realpath(profile)
    roots = []
    for pid, words in processes():
        for word in words:
            if word.startswith("--user-data-dir=") and \
                    os.path.realpath(word.split("=", 1)[1]) == wanted:
                roots.append(pid)
    return roots + [d for root in roots for d in descendants(root)]


def processes():
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    words = f.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue
            yield int(entry), words


def parent_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def descendants(pid):
    children = [p for p, _ in processes() if parent_of(p) == pid]
    return children + [d for child in children for d in descendants(child)]


def in_our_prefix(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return b"WINEPREFIX=" + WINEPREFIX.encode() + b"\0" in f.read() + b"\0"
    except OSError:
        return False


def wine_pids(name):
    """Wine processes of our prefix whose command line names `name`."""
    return [pid for pid, words in processes()
            if any(name.lower() in w.lower() for w in words[:1]) and in_our_prefix(pid)]


def end_chromium(profile):
    """A Chromium left by an earlier run that failed midway is ended here by
    its process ids (the client's own end takes its browser with it)."""
    for attempt in range(2):
        pids = chromium_pids(profile)
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, 15 if attempt == 0 else 9)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 10
        while chromium_pids(profile) and time.monotonic() < deadline:
            time.sleep(0.1)


class RealClient:
    """The client on its Chromium backend on the login page, with a second
    DevTools connection to read its pages."""

    def __init__(self, engine_args=()):
        self.profile = client_profile_dir()
        end_chromium(self.profile)
        # The automation channel only for the panels' frame counts; the
        # inspection port only for the reader.
        self.client = Client(backend="chromium", automation=True,
                             args=["--engine-inspection-port", *engine_args])
        self.reader = None
        try:
            self.client.start()
            self.reader = PageReader.from_profile(self.profile, timeout=30)
            self.login = self.reader.wait_for_page("/login", timeout=30)
            self.reader.wait_for(self.login, "document.readyState === 'complete' && "
                                             "typeof window.OpenGameWindow === 'function'",
                                 timeout=20)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.reader:
            self.reader.close()
        self.client.stop()
        end_chromium(self.profile)

    def panels(self, under=None):
        """Visible engine browser windows wider than 600 pixels, those
        inside the window `under` when given."""
        windows = self.client.windows()
        parents = {w["hwnd"]: w["parent"] for w in windows}

        def inside(hwnd):
            while hwnd:
                hwnd = parents.get(hwnd)
                if hwnd == under:
                    return True
            return False

        return [w for w in windows if w["class"] == ENGINE_BROWSER and w["visible"] and
                w["width"] > 600 and (under is None or inside(w["hwnd"]))]

    def login_panel(self):
        return wait_for(lambda: next(iter(self.panels()), None), what="the login panel")

    def game_panel(self, frame):
        return wait_for(lambda: next(iter(self.panels(frame["hwnd"])), None), timeout=20,
                        what="the game panel")

    def game_frame(self):
        return wait_for(lambda: next((w for w in self.client.top_windows(visible=True)
                                      if w["class"].startswith("AfxFrame")), None),
                        timeout=30, what="the game window")

    def point_at_enter(self):
        view = self.login_panel()
        x, y = self.reader.element_centre(self.login, "a.enter")
        point = int(view["client_x"] + x), int(view["client_y"] + y)
        xdotool("mousemove", *point)
        time.sleep(0.3)

    def browser_of(self, panel):
        """The engine browser id of a panel window, from the engine's record
        of its creation (id, parent window, address)."""
        record = self.client.automation.wait_for_record(
            "browser-created", match=lambda r: r.fields[1] == str(panel["parent"]))
        return record.browser

    def frames(self, browser):
        return self.client.automation.frames(browser)

    def navigate(self, page, path):
        self.reader.evaluate(page, "location.href = %s" % json.dumps(path))


def login_memory(session):
    """(VmRSS, PSS) of the client's own processes and of its Chromium's at
    the login screen, KiB."""
    return (figures.memory_kib(wine_pids("Plover2.exe")),
            figures.memory_kib(chromium_pids(session.profile)))


# ---- 1. Click to game -----------------------------------------------------------------

def grid(panel, columns=16, rows=12):
    x0, y0 = panel["client_x"], panel["client_y"]
    return [(x0 + panel["width"] * (2 * c + 1) // (2 * columns),
             y0 + panel["height"] * (2 * r + 1) // (2 * rows))
            for r in range(rows) for c in range(columns)]


def learn_game_colours(screen, most=48):
    """An untimed run: where the game panel lies and which of its points
    show the game page in steady colours unlike the login screen's (and,
    while the login screen is up, what it costs as shipped). The
    page's canvas flickers with its fire, so a point's colour is its mean
    over a second, and its spread then widens what counts as that colour."""
    session = RealClient()
    try:
        time.sleep(SETTLE)
        login_points = steady_points(screen, grid(session.login_panel()))
        memory = login_memory(session)
        shipped = cpu_use(session)
        session.point_at_enter()
        # The panel's place is unknown before the game window exists; the
        # maximised window covers the same screen area every time, so the
        # colours there before the click come from a whole screenshot.
        before = screenshot()
        xdotool("click", 1)
        panel = session.game_panel(session.game_frame())
        session.reader.wait_for_page("/game", timeout=30)
        time.sleep(SETTLE)
        points = grid(panel)
        reads = []
        for _ in range(5):
            reads.append(screen.pixels(points))
            time.sleep(0.25)
    finally:
        session.close()
    chosen = choose(points, reads, lambda i, mean: distance(mean, before.pixel(*points[i])) > 60)
    if len(chosen) < 8:
        raise SystemExit("only %d of %d game panel points are steady and unlike the login "
                         "screen" % (len(chosen), len(points)))
    chosen = chosen[::max(1, len(chosen) // most)][:most]
    return [Point(*c) for c in chosen], shipped, login_points, memory


def choose(points, reads, wanted):
    """Points whose colour stays within a spread over `reads` and whose
    mean colour is `wanted`: (place, mean, spread)."""
    chosen = []
    for i, point in enumerate(points):
        seen = [read[i] for read in reads]
        mean = tuple(sum(channel) // len(seen) for channel in zip(*seen))
        spread = max(distance(colour, mean) for colour in seen)
        if spread <= 30 and wanted(i, mean):
            chosen.append((point, mean, spread))
    return chosen


def steady_points(screen, points, most=48):
    """The login page's own steady colours, unlike the white a panel shows
    before its first frame."""
    reads = []
    for _ in range(5):
        reads.append(screen.pixels(points))
        time.sleep(0.25)
    chosen = choose(points, reads, lambda i, mean: distance(mean, (255, 255, 255)) > 60)
    if len(chosen) < 8:
        raise SystemExit("only %d login panel points are steady and not white" % len(chosen))
    return [Point(*c) for c in chosen[::max(1, len(chosen) // most)][:most]]


class Point:
    def __init__(self, place, colour, spread):
        self.place, self.colour, self.tolerance = place, colour, 36 + spread

    def shows_game(self, colour):
        return distance(colour, self.colour) <= self.tolerance


def started_client(screen, login_points):
    """A client started on the Chromium backend, and the seconds from its
    start to its login page on screen."""
    first = figures.FirstPicture(screen, login_points, time.perf_counter())
    first.start()
    try:
        session = RealClient()
    finally:
        seconds = first.finish()
    return session, seconds


def player_start(screen, login_points):
    """Seconds from a client's start to its login page on screen. Started as
    a player starts it and as Chromium alone is started for its figure: the
    clock runs from the process's start, and nothing else starts Wine
    processes meanwhile (the test harness's process probes would compete
    with the client's own start for the cores)."""
    profile = client_profile_dir()
    end_chromium(profile)
    first = figures.FirstPicture(screen, login_points, time.perf_counter())
    first.start()
    process = subprocess.Popen(["wine", client_exe(), "--engine-backend=chromium"],
                               env=wine_env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        return first.finish()
    finally:
        process.terminate()
        process.wait()
        end_chromium(profile)


def click_to_game(screen, points, login_points):
    """One timed click on a fresh client: seconds to the panel differing
    from the login screen, and to it showing the game page; and before it,
    seconds from the client's start to the login page on screen."""
    places = [p.place for p in points]
    session, first_seconds = started_client(screen, login_points)
    try:
        session.point_at_enter()
        login = screen.pixels(places)
        start = time.perf_counter()
        xdotool("click", 1)
        changed = None
        while True:
            now = screen.pixels(places)
            elapsed = time.perf_counter() - start
            if changed is None and share(distance(a, b) > 60 for a, b in zip(now, login)) >= 0.75:
                changed = elapsed
            if share(p.shows_game(c) for p, c in zip(points, now)) >= 0.75:
                return changed or elapsed, elapsed, session, first_seconds
            if elapsed > 60:
                raise SystemExit("the game page was not shown within a minute")
            time.sleep(0.002)
    except BaseException:
        session.close()
        raise


def share(flags):
    flags = list(flags)
    return sum(flags) / len(flags)


# ---- 2. Frame rate --------------------------------------------------------------------

def screen_frames(screen, point, seconds):
    """Frames the screen showed at `point`: each change of its colour."""
    last, changes = screen.pixel(*point), 0
    deadline = time.perf_counter() + seconds
    while time.perf_counter() < deadline:
        now = screen.pixel(*point)
        if now != last:
            changes += 1
            last = now
        time.sleep(0.001)
    return changes / seconds


class Screencast(threading.Thread):
    """A screencast of its own on a page target, from a second DevTools
    connection, with the client's parameters; counts the frames it gets
    and acknowledges each, as the client does."""

    def __init__(self, reader, page):
        super().__init__(daemon=True)
        self.socket = WebSocket.connect(reader.host, reader.port, "/devtools/page/%s" % page.id)
        self.frames = 0
        self.counting = threading.Event()
        self.stopping = threading.Event()

    def send(self, ident, method, params=None):
        self.socket.send_text(json.dumps({"id": ident, "method": method, "params": params or {}}))

    def run(self):
        self.send(1, "Page.startScreencast", {"format": "jpeg", "quality": 80, "everyNthFrame": 1})
        ident = 2
        while not self.stopping.is_set():
            try:
                # Frames keep coming while the page animates; a pause this
                # long means they stopped.
                message = json.loads(self.socket.receive_text(timeout=5))
            except TimeoutError:
                break
            if message.get("method") != "Page.screencastFrame":
                continue
            if self.counting.is_set():
                self.frames += 1
            self.send(ident, "Page.screencastFrameAck",
                      {"sessionId": message["params"]["sessionId"]})
            ident += 1
        self.send(ident, "Page.stopScreencast")

    def finish(self):
        self.stopping.set()
        self.join(timeout=5)
        self.socket.close()


def frame_rates(session, screen, game):
    """Frames per second over SAMPLE_SECONDS in three windows, each with the
    page's own animation rate and the client's counts (frames its panel
    decoded and painted): the client alone; the client while the screen is
    polled (frames on the screen); the client beside a second screencast."""
    session.navigate(game, "/anim")
    anim = session.reader.wait_for_page("/anim", timeout=20)
    session.reader.wait_for(anim, "window.animFrames > 0", timeout=20)
    time.sleep(1)
    panel = session.game_panel(session.game_frame())
    browser = session.browser_of(panel)
    point = (panel["client_x"] + panel["width"] // 2, panel["client_y"] + panel["height"] // 2)

    hidden = [b for b in session.client.automation.browsers() if b != browser]

    def hidden_decoded():
        return sum(session.frames(b)[0] for b in hidden)

    def window(measure):
        page = session.reader.evaluate(anim, "window.animFrames")
        decoded, painted = session.frames(browser)
        others = hidden_decoded()
        start = time.perf_counter()
        result = measure()
        seconds = time.perf_counter() - start
        page = session.reader.evaluate(anim, "window.animFrames") - page
        decoded_after, painted_after = session.frames(browser)
        return {"page": page / seconds, "decoded": (decoded_after - decoded) / seconds,
                "painted": (painted_after - painted) / seconds, "result": result,
                "hidden": (hidden_decoded() - others) / seconds}

    alone = window(lambda: time.sleep(SAMPLE_SECONDS))
    polled = window(lambda: screen_frames(screen, point, SAMPLE_SECONDS))
    cast = Screencast(session.reader, anim)
    cast.start()
    time.sleep(1)  # its first frames, which come at once, are not counted
    cast.counting.set()
    started = time.perf_counter()
    beside = window(lambda: time.sleep(SAMPLE_SECONDS))
    cast.counting.clear()
    beside["result"] = cast.frames / (time.perf_counter() - started)
    cast.finish()
    return {"alone": alone, "polled": polled, "beside": beside,
            "panel": (panel["width"], panel["height"])}


# ---- 3. Idle CPU ----------------------------------------------------------------------

def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        return 0  # ended meanwhile


def process_name(pid):
    """The program and, for Chromium's children, their --type."""
    words = next((w for p, w in processes() if p == pid), [""])
    # Chromium's children rewrite their command line as one string.
    words = " ".join(words).split()
    kind = next((w.split("=", 1)[1] for w in words if w.startswith("--type=")), "")
    name = os.path.basename(words[0].replace("\\", "/"))
    return "%s %s" % (name, kind) if kind else name


def cpu_use(session):
    """Per group of processes: how many, their share of one core over
    IDLE_SECONDS and the busiest one; and the frames per second all panels
    decoded meanwhile."""
    groups = {
        "client (Plover2.exe processes)": wine_pids("Plover2.exe"),
        "its Chromium (browser and children)": chromium_pids(session.profile),
        "wineserver (shared by the prefix)": wine_pids("wineserver"),
    }
    browsers = session.client.automation.browsers()
    frames = sum(session.frames(b)[0] for b in browsers)
    pids = [pid for members in groups.values() for pid in members]
    before = {pid: cpu_ticks(pid) for pid in pids}
    time.sleep(IDLE_SECONDS)
    share = {pid: (cpu_ticks(pid) - before[pid]) / os.sysconf("SC_CLK_TCK") / IDLE_SECONDS * 100
             for pid in pids}
    frames = (sum(session.frames(b)[0] for b in browsers) - frames) / IDLE_SECONDS
    result = {}
    for name, members in groups.items():
        busiest = max(members, key=lambda pid: share[pid], default=None)
        result[name] = (len(members), sum(share[pid] for pid in members),
                        "%s %.2f %%" % (process_name(busiest), share[busiest])
                        if busiest else "")
    return result, frames


def cpu_total(use):
    return sum(percent for _, percent, _ in use[0].values())


def still_pages(session):
    """Every portal page in every panel sent to one that does not move."""
    for page in session.reader.pages():
        if page.url.startswith("http://127.0.0.1/"):
            session.navigate(page, "/external")
    wait_for(lambda: all(not p.url.startswith("http://127.0.0.1/") or p.url.endswith("/external")
                         for p in session.reader.pages()), timeout=20, what="still pages")
    xdotool("mousemove", 5, 1000)
    time.sleep(IDLE_SETTLE)


def print_cpu(title, use):
    groups, frames = use
    print("%s, CPU over %.0f s (panels decoding %.1f frames/s meanwhile):"
          % (title, IDLE_SECONDS, frames))
    for name, (count, percent, busiest) in groups.items():
        print("  %-38s %2d processes  %5.2f %% of one core (busiest: %s)"
              % (name, count, percent, busiest))


# ---- The run --------------------------------------------------------------------------

def startup_figures(runs, url, size):
    """Chromium alone to the first paint of `url`, and the three login
    windows against a bare window, each over `runs` starts (medians)."""
    profile = client_profile_dir()
    alone, windows, bare, bare_memory = [], [], [], []
    for _ in range(runs):
        alone.append(figures.chromium_first_paint(url, *size))
        end_chromium(profile)
        windows.append(figures.time_to_windows(["--engine-backend=chromium"], client_exe(),
                                               "Plover2.exe", 3)[0])
        end_chromium(profile)
        seconds, memory = figures.bare_window(wine_pids)
        bare.append(seconds)
        bare_memory.append(memory)
    return (statistics.median(alone), statistics.median(windows), statistics.median(bare),
            (statistics.median(m[0] for m in bare_memory),
             statistics.median(m[1] for m in bare_memory)))


def still_psnr(session, game):
    session.navigate(game, "/bbs")
    page = session.reader.wait_for_page("/bbs", timeout=20)
    session.reader.wait_for(page, "document.readyState === 'complete'", timeout=20)
    xdotool("mousemove", 5, 1000)
    time.sleep(IDLE_SETTLE)
    panel = session.game_panel(session.game_frame())
    folder = os.path.join(os.path.dirname(WINEPREFIX), "bench-psnr")
    os.makedirs(folder, exist_ok=True)
    return figures.still_psnr(session.reader, page, panel, folder), folder


def goal_row(goal, what, ours, reference, ratio, target, met):
    print("  %-2s %-50s %13s %13s %7s  %-10s %s" % (goal, what, ours, reference, ratio, target,
                                                   "met" if met else "NOT met"))


def print_goals(f):
    print("goals, each figure beside its reference (medians):")
    print("  %-2s %-50s %13s %13s %7s  %-10s" % ("", "", "client", "reference", "ratio",
                                                 "goal"))
    rate = f["rates"]["alone"]
    goal_row("1", "/anim at %d x %d: panel painted vs page's own" % f["rates"]["panel"],
             "%.1f fps" % rate["painted"], "%.1f fps" % rate["page"],
             "%.2f" % (rate["painted"] / rate["page"]), ">= 0.90",
             rate["painted"] >= 0.9 * min(rate["page"], 60))
    goal_row("2", "still page (/bbs) vs Chromium's own PNG: PSNR", "%.1f dB" % f["psnr"],
             "40 dB", "", ">= 40 dB", f["psnr"] >= 40)
    shipped, still = cpu_total(f["shipped"]), cpu_total(f["still"])
    goal_row("3", "CPU, login screen as shipped (client+Chromium+wineserver)",
             "%.1f %%" % shipped, "30 %", "%.2f" % (shipped / 30), "<= 30 %", shipped <= 30)
    goal_row("3", "CPU, still page in every panel", "%.2f %%" % still, "1 %",
             "%.2f" % (still / 1), "<= 1 %", still <= 1)
    hidden = f["rates"]["alone"]["hidden"]
    goal_row("3", "hidden panels decoding while /anim plays", "%.1f fps" % hidden, "0 fps", "",
             "0", hidden == 0)
    print_startup_goals(f)


def print_startup_goals(f):
    """Goal rows 4 and 6: start-up beside its references, and memory."""
    first, alone = f["first_login"], f["alone_paint"]
    goal_row("4", "start to login page on screen vs Chromium alone's", "%.2f s" % first,
             "%.2f s" % alone, "%.2f" % (first / alone), "<= 1.3", first <= 1.3 * alone)
    windows, bare = f["windows"], f["bare"]
    goal_row("4", "start to three windows visible vs a bare window", "%.2f s" % windows,
             "%.2f s" % bare, "%.2f" % (windows / bare), "<= 1.5", windows <= 1.5 * bare)
    print_memory_goal(f)


def print_memory_goal(f):
    """PSS is the goal's figure: VmRSS counts Wine's shared libraries once
    in every Wine process, so a sum of it grows with the number of
    processes, not with what they hold; VmRSS is shown beside it."""
    (client_rss, client), (chromium_rss, chromium) = f["memory"]
    bare_rss, bare = f["bare_memory"]
    extra = (client - bare) / 1024
    goal_row("6", "memory (PSS) of the client's processes vs a bare window",
             "%.1f MiB" % (client / 1024), "%.1f MiB" % (bare / 1024),
             "+%.1f" % extra, "<= +15 MiB", extra <= 15)
    print("     (VmRSS: client %.1f MiB, bare window %.1f MiB; its Chromium's processes "
          "beside them: PSS %.1f MiB, VmRSS %.1f MiB)"
          % (client_rss / 1024, bare_rss / 1024, chromium / 1024, chromium_rss / 1024))


def print_memory(f):
    (client_rss, client), (chromium_rss, chromium) = f["memory"]
    bare_rss, bare = f["bare_memory"]
    print("memory at the login screen, PSS (VmRSS): client %.1f MiB (%.1f), its Chromium "
          "%.1f MiB (%.1f); a bare window %.1f MiB (%.1f)"
          % (client / 1024, client_rss / 1024, chromium / 1024, chromium_rss / 1024,
             bare / 1024, bare_rss / 1024))


def startup_only(runs):
    """Figures 5 and 6 alone: the start-up times and the memory at the
    login screen, each beside its reference."""
    screen = ScreenPixels()
    portal = demo_portal()
    f = {}
    try:
        session = RealClient()
        try:
            time.sleep(SETTLE)
            login_points = steady_points(screen, grid(session.login_panel()))
            f["memory"] = login_memory(session)
            print("the client's processes at the login screen, PSS (VmRSS) each: " + ", ".join(
                "%s %.1f MiB (%.1f)" % (process_name(pid), figures.pss_kib([pid]) / 1024,
                                        figures.rss_kib([pid]) / 1024)
                for pid in wine_pids("Plover2.exe")))
            login_size = (session.login_panel()["width"], session.login_panel()["height"])
        finally:
            session.close()
        firsts = []
        for _ in range(runs):
            seconds = player_start(screen, login_points)
            firsts.append(seconds if seconds is not None else float("inf"))
        f["first_login"] = statistics.median(firsts)
        (f["alone_paint"], f["windows"], f["bare"],
         f["bare_memory"]) = startup_figures(runs, "http://127.0.0.1/login", login_size)
        print("start to the login page on screen: %s s (median %.3f); Chromium alone, start "
              "to first paint of /login: %.3f s; three login windows visible %.3f s against a "
              "bare window's %.3f s" % (" ".join("%.2f" % s for s in firsts), f["first_login"],
                                        f["alone_paint"], f["windows"], f["bare"]))
        print_memory(f)
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
        print_startup_goals(f)
    finally:
        portal.stop()
        screen.close()


# ---- Screencast against Chromium's own window -----------------------------------------

PANEL_WAYS = (("screencast (as shipped)", ()), ("Chromium's window", ("--engine-panel-window",)))


def anim_rates(session, screen, anim, point):
    """The page's animation rate and the changes of one screen pixel in the
    panel, per second, over the same SAMPLE_SECONDS."""
    before = session.reader.evaluate(anim, "window.animFrames")
    start = time.perf_counter()
    on_screen = screen_frames(screen, point, SAMPLE_SECONDS)
    page = (session.reader.evaluate(anim, "window.animFrames") - before) / (
        time.perf_counter() - start)
    return page, on_screen


def page_rate(session, anim, seconds):
    before = session.reader.evaluate(anim, "window.animFrames")
    time.sleep(seconds)
    return (session.reader.evaluate(anim, "window.animFrames") - before) / seconds


def one_way(screen, engine_args):
    """The figures of one client shown one way."""
    session = RealClient(engine_args)
    try:
        xdotool("mousemove", 5, 1000)
        time.sleep(SETTLE)
        figures_of = {"login": cpu_total(cpu_use(session))}
        view = session.login_panel()
        x, y = wait_for(lambda: session.reader.element_centre(session.login, "a.enter"),
                        timeout=20, what="the button 进入游戏")
        xdotool("mousemove", int(view["client_x"] + x), int(view["client_y"] + y))
        xdotool("click", "1")
        frame = session.game_frame()
        game = session.reader.wait_for_page("/game", timeout=20)
        session.reader.wait_for(game, "document.readyState === 'complete'", timeout=20)
        session.navigate(game, "/anim")
        anim = session.reader.wait_for_page("/anim", timeout=20)
        session.reader.wait_for(anim, "window.animFrames > 0", timeout=20)
        panel = session.game_panel(frame)
        point = (panel["client_x"] + panel["width"] // 2, panel["client_y"] + panel["height"] // 2)
        xdotool("mousemove", 5, 1000)
        time.sleep(SETTLE)
        figures_of["size"] = (panel["width"], panel["height"])
        figures_of["page"], figures_of["screen"] = anim_rates(session, screen, anim, point)
        figures_of["anim"] = cpu_total(cpu_use(session))
        session.client.probe("show", panel["hwnd"], 0)
        wait_for(lambda: not session.client.window(panel["hwnd"])["visible"],
                 what="the game panel hidden")
        time.sleep(1)
        figures_of["hidden_page"] = page_rate(session, anim, 2.0)
        figures_of["hidden"] = cpu_total(cpu_use(session))
        session.client.probe("show", panel["hwnd"], 5)
        still_pages(session)
        figures_of["still"] = cpu_total(cpu_use(session))
        return figures_of
    finally:
        session.close()


def panel_window_comparison(runs):
    screen = ScreenPixels()
    portal = demo_portal()
    found = {name: [] for name, _ in PANEL_WAYS}
    try:
        for _ in range(runs):
            for name, engine_args in PANEL_WAYS:
                try:
                    found[name].append(one_way(screen, engine_args))
                except Exception as failure:  # a run that failed is said, and left out
                    print("  %s: this run failed: %r" % (name, failure))
                    continue
                print("  %s: %s" % (name, json.dumps(found[name][-1])))
    finally:
        portal.stop()
        screen.close()
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())

    def median(name, key):
        return statistics.median(f[key] for f in found[name])

    (shipped, _), (window, _) = PANEL_WAYS
    size = found[window][0]["size"]
    print("medians of %d and %d clients, CPU in %% of one core (client + its Chromium + "
          "wineserver):" % (len(found[shipped]), len(found[window])))
    print("  %-52s %12s %12s %6s" % ("", "screencast", "window", "goal"))
    rows = [("/anim %dx%d: page frames/s" % size, "page", ""),
            ("/anim: frames on screen/s", "screen", ""),
            ("CPU, login screen as shipped", "login", "<= 30"),
            ("CPU, /anim at full size", "anim", ""),
            ("CPU, still page (/external)", "still", "<= 1"),
            ("CPU, game panel hidden on /anim", "hidden", ""),
            ("/anim page frames/s while hidden", "hidden_page", "")]
    for what, key, goal in rows:
        print("  %-52s %12.1f %12.1f %6s" % (what, median(shipped, key), median(window, key), goal))
    for name, _ in PANEL_WAYS:
        print("  %-52s %12.2fx" % ("on screen against the page's rate, " + name,
                                    median(name, "screen") / max(median(name, "page"), 0.1)))


def main():
    args = sys.argv[1:]
    startup = "--startup" in args
    window = "--panel-window" in args
    args = [a for a in args if a not in ("--startup", "--panel-window")]
    runs = int(args[0]) if args else 5
    print("load average before: %.2f %.2f %.2f on %d cores" % (*os.getloadavg(),
                                                              os.cpu_count()))
    if startup:
        startup_only(runs)
        return
    if window:
        panel_window_comparison(runs)
        return
    screen = ScreenPixels()
    portal = demo_portal()
    session = None
    f = {}
    try:
        points, f["shipped"], login_points, f["memory"] = learn_game_colours(screen)
        times = []
        for run in range(runs):
            if session:
                session.close()
            changed, shown, session, first = click_to_game(screen, points, login_points)
            times.append((changed, shown, first))
        print("click on 进入游戏 to the game page on screen (%d panel points, median of %d): "
              "%.3f s (min %.3f, max %.3f); the panel first differs from the login screen "
              "after %.3f s" % (len(points), runs, statistics.median(t[1] for t in times),
                                min(t[1] for t in times), max(t[1] for t in times),
                                statistics.median(t[0] for t in times)))
        f["first_login"] = statistics.median(t[2] if t[2] is not None else float("inf")
                                             for t in times)
        print("start to the login page on screen (%d points, median of %d): %.3f s"
              % (len(login_points), runs, f["first_login"]))
        game = session.reader.wait_for_page("/game")
        rates = frame_rates(session, screen, game)
        f["rates"] = rates
        print("frames per second on /anim, panel %d x %d, %.0f s each:"
              % (*rates["panel"], SAMPLE_SECONDS))
        row = "  %-44s page %5.1f  client decoded %5.1f  painted %5.1f  hidden panels %4.1f%s"
        for name, key, extra in (
                ("client alone", "alone", ""),
                ("client, its screen pixel polled", "polled", "  on screen %5.1f"),
                ("client beside a 2nd screencast of the page", "beside",
                 "  2nd screencast %5.1f")):
            r = rates[key]
            print(row % (name, r["page"], r["decoded"], r["painted"], r["hidden"],
                         extra % r["result"] if extra else ""))
        still_pages(session)
        f["still"] = cpu_use(session)
        print_cpu("idle on a still page (/external in every panel)", f["still"])
        print_cpu("for comparison, the login screen as shipped (its embers animate)",
                  f["shipped"])
        f["psnr"], folder = still_psnr(session, game)
        print("still page /bbs in the game panel against Chromium's own PNG: PSNR %.2f dB "
              "(pictures in %s)" % (f["psnr"], folder))
        login_size = (session.login_panel()["width"], session.login_panel()["height"])
        session.close()
        session = None
        (f["alone_paint"], f["windows"], f["bare"],
         f["bare_memory"]) = startup_figures(runs, "http://127.0.0.1/login", login_size)
        print("Chromium alone, start to first paint of /login: %.3f s; three login windows "
              "visible %.3f s against a bare window's %.3f s" % (f["alone_paint"], f["windows"],
                                                                 f["bare"]))
        print_memory(f)
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
        print_goals(f)
    finally:
        if session:
            session.close()
        portal.stop()
        screen.close()


if __name__ == "__main__":
    main()
