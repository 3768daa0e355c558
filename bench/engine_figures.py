"""Figures of the client on its Chromium backend, each beside what it is
measured against, for bench/realengine.py: how close a still panel is to
Chromium's own picture of the page, how long a player waits for the login
page against how long Chromium alone takes to paint it, and what the
client's own processes weigh against a bare window."""

import base64
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

from harness import PROBE, WINDOWS, wine_env  # noqa: E402
from page_reader import PageReader  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
BARE_WINDOW = os.path.join(WINDOWS, "bench", "MinimalWindow.exe")


# ---- A still panel beside Chromium's own picture ---------------------------------------

def panel_png(panel, path):
    """The panel's pixels as the X screen shows them."""
    subprocess.run(["/usr/bin/import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
        panel["width"], panel["height"], panel["client_x"], panel["client_y"]), "+repage",
        "png:" + path], check=True)


def chromium_png(reader, page, path):
    """Chromium's own lossless screenshot of the page at its size."""
    shot = reader._call(page, "Page.captureScreenshot", {"format": "png"}, timeout=20)
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))


def psnr(first, second):
    """Peak signal-to-noise ratio of two pictures of one size, in dB
    (ImageMagick's compare); inf when they are identical."""
    done = subprocess.run(["/usr/bin/compare", "-metric", "PSNR", first, second, "null:"],
                          capture_output=True, text=True)
    words = done.stderr.split()
    if not words:
        raise SystemExit("compare said nothing: %s %s" % (first, second))
    return float("inf") if words[0].startswith("inf") else float(words[0])


def still_psnr(reader, page, panel, folder):
    """PSNR of the panel against Chromium's PNG of the same page."""
    ours, theirs = os.path.join(folder, "panel.png"), os.path.join(folder, "chromium.png")
    panel_png(panel, ours)
    chromium_png(reader, page, theirs)
    return psnr(ours, theirs)


# ---- Start to the login page on screen -------------------------------------------------

class FirstPicture(threading.Thread):
    """Polls screen points until three quarters of them show their learned
    colours; `seconds` is the time from `start` until then."""

    def __init__(self, screen, points, start):
        super().__init__(daemon=True)
        self.screen, self.points, self.start_time = screen, points, start
        self.seconds = None
        self.stopping = threading.Event()

    def run(self):
        places = [p.place for p in self.points]
        while not self.stopping.is_set():
            now = self.screen.pixels(places)
            shown = sum(p.shows_game(c) for p, c in zip(self.points, now))
            if shown >= 0.75 * len(self.points):
                self.seconds = time.perf_counter() - self.start_time
                return
            time.sleep(0.003)

    def finish(self, timeout=60):
        self.join(timeout)
        self.stopping.set()
        return self.seconds


def chromium_first_paint(url, width, height):
    """Chromium alone, started as the client starts it, on `url`: seconds
    from its start to the page's first paint (the page's own paint timing,
    on the same clock)."""
    profile = tempfile.mkdtemp(prefix="bench-chromium-")
    start = time.time()
    process = subprocess.Popen(
        [CHROMIUM, "--headless=new", "--remote-debugging-port=0", "--user-data-dir=" + profile,
         "--no-first-run", "--no-default-browser-check", "--disable-gpu",
         "--disable-background-networking", "--disable-component-update", "--no-sandbox",
         "--window-size=%d,%d" % (width, height), url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    reader = None
    try:
        reader = PageReader.from_profile(profile, timeout=30)
        page = reader.wait_for_page(lambda u: u.startswith(url), timeout=30)
        paint = None
        deadline = time.monotonic() + 30
        while paint is None and time.monotonic() < deadline:
            paint = reader.evaluate(page, "(() => { const p = performance.getEntriesByName("
                                          "'first-paint')[0]; return p ? performance.timeOrigin"
                                          " + p.startTime : null; })()")
            time.sleep(0.05)
        if paint is None:
            raise SystemExit("Chromium alone reported no first paint of %s" % url)
        return paint / 1000 - start
    finally:
        if reader:
            reader.close()
        process.terminate()
        process.wait()
        shutil.rmtree(profile, ignore_errors=True)


# ---- Windows and memory beside a bare window -------------------------------------------

def visible_windows(env, exe_name):
    # Into a file, not a pipe: a Wine process the probe's start brings up
    # (the desktop's explorer) inherits its output and would hold a pipe
    # open long after the probe has ended.
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", PROBE, exe_name], env=env, stdout=out,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)
        out.seek(0)
        return out.read().decode("utf-8", "replace").count('"visible": true')


def proc_kib(pids, file, field):
    """The sum of one KiB field of a /proc file over `pids`."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/%s" % (pid, file)) as lines:
                for line in lines:
                    if line.startswith(field + ":"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def rss_kib(pids):
    """Resident memory summed over processes: a page shared by several
    (Wine's own libraries, a program image mapped by each) counts once per
    process."""
    return proc_kib(pids, "status", "VmRSS")


def pss_kib(pids):
    """Proportional set size summed over processes: each shared page
    divided among those that map it, so the sum is what they cost
    together."""
    return proc_kib(pids, "smaps_rollup", "Pss")


def memory_kib(pids):
    """(VmRSS, PSS) of `pids`, KiB."""
    return rss_kib(pids), pss_kib(pids)


def time_to_windows(args, exe, exe_name, count, before_end=None):
    """Seconds from the start of `exe` to `count` of its windows visible;
    `before_end` is called with the process before it is ended."""
    env = wine_env()
    start = time.monotonic()
    process = subprocess.Popen(["wine", exe] + args, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        while visible_windows(env, exe_name) < count:
            if time.monotonic() - start > 60:
                raise SystemExit("%s showed no window" % exe)
            time.sleep(0.02)
        elapsed = time.monotonic() - start
        extra = before_end(process) if before_end else None
    finally:
        process.terminate()
        process.wait()
    return elapsed, extra


def bare_window(pids_of, settle=3.0):
    """A minimal Win32 program under the same Wine: seconds to its window,
    and its processes' memory once settled, (VmRSS, PSS) in KiB."""
    def memory(process):
        time.sleep(settle)
        return memory_kib(pids_of("MinimalWindow.exe"))
    return time_to_windows([], BARE_WINDOW, "MinimalWindow.exe", 1, before_end=memory)


def median(values):
    return statistics.median(values)
