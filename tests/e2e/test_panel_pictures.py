"""What a player sees of a page in a panel on the Chromium backend: a page
that moves keeps reaching the screen at the panel's full size, a page that
stands still is shown as sharp as Chromium's own picture of it, and a panel
that is hidden lets its page run on and shows it as it is once shown again."""

import tempfile
import time
import unittest

from harness import screenshot, wait_for
from panel_case import PanelCase

SW_HIDE, SW_SHOW = 0, 5


def colour_near(a, b, tolerance=24):
    return sum(abs(p - q) for p, q in zip(a, b)) <= tolerance


class PanelPictures(PanelCase):
    def test_a_moving_page_reaches_the_screen_at_the_panels_full_size(self):
        anim = self.go(self.enter_game(), "/anim")
        view = self.game_view()
        self.assert_moving_to_the_far_corners(view, "panel-anim")
        self.assertGreater(self.reader.evaluate(anim, "window.animFrames"), 30)

    def test_a_still_page_is_shown_losslessly(self):
        bbs = self.go(self.login, "/bbs")
        view = self.login_view()
        time.sleep(2)  # still for a moment: the sharp picture replaces the frames
        folder = tempfile.mkdtemp(prefix="panel-still-")
        psnr = self.against_chromium(bbs, view, folder)
        self.assertGreaterEqual(psnr, 40.0, "the panel against Chromium's own picture, in %s"
                                % folder)

    def test_a_hidden_panel_runs_on_and_shows_its_page_as_it_is_once_shown(self):
        game = self.enter_game()
        view = self.game_view()
        self.reader.evaluate(game, "window.__ticks = 0; (function tick() { window.__ticks++; "
                                   "requestAnimationFrame(tick); })(); 1")
        self.assertTrue(self.client.probe("show", view["hwnd"], SW_HIDE))
        wait_for(lambda: not self.client.window(view["hwnd"])["visible"], what="the panel hidden")
        before = self.reader.evaluate(game, "window.__ticks")
        time.sleep(2)
        # Hidden, the page does not freeze: its animation frames go on. A
        # page the browser throttled as hidden gets none; how many a running
        # one gets depends on the machine's load (the rate is the
        # benchmark's to measure), so any steady run of them will do.
        self.assertGreater(self.reader.evaluate(game, "window.__ticks") - before, 10)
        cover = ("document.body.insertAdjacentHTML('beforeend', '<div style=\"position: fixed; "
                 "inset: 0; z-index: 99999; background: rgb(0, 128, 255)\"></div>'); 1")
        self.reader.evaluate(game, cover)
        time.sleep(0.5)
        self.assertTrue(self.client.probe("show", view["hwnd"], SW_SHOW))
        point = (view["client_x"] + view["width"] - 5, view["client_y"] + view["height"] - 5)
        wait_for(lambda: colour_near(screenshot().pixel(*point), (0, 128, 255)), timeout=10,
                 what=lambda: "the page's new colour in the panel shown again, seen %s"
                 % (screenshot().pixel(*point),))
        self.shot("panel-shown-again")
