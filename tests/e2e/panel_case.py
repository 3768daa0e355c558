"""What the panel suites share: the game window's panel, a page reached in
it, the colours a moving page leaves at the panel's far corners, and the
panel's picture set against Chromium's own picture of its page."""

import base64
import os
import subprocess
import time

from harness import screenshot, wait_for
from test_real_pages import RealPagesCase


def psnr(ours, theirs):
    compared = subprocess.run(["/usr/bin/compare", "-metric", "PSNR", ours, theirs, "null:"],
                              capture_output=True, text=True)
    word = compared.stderr.split()[0]
    return float("inf") if word.startswith("inf") else float(word)


class PanelCase(RealPagesCase):
    def enter_game(self):
        self.click(self.login, self.login_view(), "#quick")
        self.game_frame()
        game = self.reader.wait_for_page("/game", timeout=20)
        self.reader.wait_for(game, "document.readyState === 'complete'")
        return game

    def game_view(self):
        return wait_for(lambda: next((w for w in self.client.windows()
                                      if w["class"] == "AshgroveEngineBrowser" and w["visible"]
                                      and w["width"] > 900), None), what="the game panel")

    def go(self, page, path):
        self.reader.evaluate(page, "location.href = %r" % path)
        page = self.reader.wait_for_page(path, timeout=20)
        self.reader.wait_for(page, "document.readyState === 'complete'")
        return page

    def assert_moving_to_the_far_corners(self, view, shot_name):
        """A page whose colour changes on every frame: its far corner is
        drawn only when frames have the panel's whole size."""
        corners = [(view["client_x"] + view["width"] - 3, view["client_y"] + view["height"] - 3),
                   (view["client_x"] + view["width"] // 2, view["client_y"] + 3)]
        seen = {corner: set() for corner in corners}
        for _ in range(12):
            shot = screenshot()
            for corner in corners:
                seen[corner].add(shot.pixel(*corner))
            time.sleep(0.15)
        self.shot(shot_name)
        for corner, colours in seen.items():
            self.assertGreaterEqual(len(colours - {(255, 255, 255)}), 6,
                                    "frames at %s: %s" % (corner, colours))

    def against_chromium(self, page, view, folder):
        """PSNR of what the X server shows at the panel's place against
        Chromium's own PNG of `page`; both pictures are left in `folder`."""
        ours, theirs = os.path.join(folder, "panel.png"), os.path.join(folder, "chromium.png")
        subprocess.run(["/usr/bin/import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
            view["width"], view["height"], view["client_x"], view["client_y"]), "+repage",
            "png:" + ours], check=True)
        shot = self.reader._call(page, "Page.captureScreenshot", {"format": "png"}, timeout=20)
        with open(theirs, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        return psnr(ours, theirs)
