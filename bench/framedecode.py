#!/usr/bin/env python3
"""Panel frame benchmark: one screencast frame of the game window's panel
size (1276 x 994) decoded into the panel's surface and blitted, as the
client does on its decoder thread and its window's thread, beside the time
a frame has at 60 frames a second. The frame is the portal's forum page as
Chromium renders it, encoded as the screencast does (JPEG quality 80, 4:2:0)
and as a lossless PNG. Run under tools/with-display after `make build`:

    tools/with-display python3 bench/framedecode.py [repetitions]
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import WINDOWS, wine_env  # noqa: E402
from test_updates import demo_portal  # noqa: E402


def windows_path(path):
    return subprocess.run(["winepath", "-w", path], env=wine_env(), capture_output=True,
                          text=True, check=True).stdout.strip()


def main():
    repetitions = sys.argv[1] if len(sys.argv) > 1 else "40"
    folder = tempfile.mkdtemp(prefix="framedecode-")
    png, jpeg = os.path.join(folder, "still.png"), os.path.join(folder, "frame.jpg")
    portal = demo_portal()
    try:
        subprocess.run(["/usr/bin/chromium", "--headless=new", "--disable-gpu", "--no-sandbox",
                        "--user-data-dir=" + os.path.join(folder, "profile"),
                        "--window-size=1276,994", "--screenshot=" + png,
                        "http://127.0.0.1/bbs"], check=True, capture_output=True, timeout=60)
    finally:
        portal.stop()
    subprocess.run(["/usr/bin/convert", png, "-quality", "80", "-sampling-factor", "2x2", jpeg],
                   check=True)
    bench = os.path.join(WINDOWS, "bench", "FrameDecodeBench.exe")
    out = subprocess.run(["wine", bench, windows_path(jpeg), windows_path(png), repetitions],
                         env=wine_env(), capture_output=True, text=True, timeout=600)
    print("load average: %.2f %.2f %.2f on %d cores" % (*os.getloadavg(), os.cpu_count()))
    print(out.stdout.rstrip() or out.stderr.rstrip())


if __name__ == "__main__":
    main()
