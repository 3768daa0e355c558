"""The player's journey on real pages: the client on its Chromium backend
with the demo portal, clicked and typed into with real input. What the pages
say is read through a second DevTools connection to the same Chromium, on
the loopback port the client opens only when started with
--engine-inspection-port."""

import time
import unittest

import browser_processes
from browser_processes import browser_pids
from harness import Client, ClientTestCase, click_at, screenshot, wait_for, xdotool
from page_reader import PageReader, client_profile_dir
from test_game_window import choose_from_menu, confirm
from test_updates import demo_portal

ENGINE_BROWSER = "AshgroveEngineBrowser"


def browser_runs(profile):
    return bool(browser_pids(profile))


def end_browser(profile):
    """Ends the client's Chromium (one a test kills, or one left by a test
    that failed midway) and waits until it is gone."""
    browser_processes.end_browser(profile)


class RealPagesCase(ClientTestCase):
    """The client of `variant` on the demo portal, its login page (the
    login panel's `first_page`) loaded."""
    variant = None
    first_page = "/login"
    # The engine's automation channel, for what the engine told the client.
    automation = False
    # More of the engine's switches, for a suite that runs it otherwise.
    engine_args = ()

    def setUp(self):
        self.profile = client_profile_dir()
        end_browser(self.profile)
        self.portal = demo_portal()
        self.addCleanup(self.portal.stop)
        # The tests' reader looks into the pages through the port that only
        # this switch opens; the client itself drives its browser by pipe.
        self.client = Client(variant=self.variant, backend="chromium", automation=self.automation,
                             args=["--engine-inspection-port", *self.engine_args])
        self.addCleanup(end_browser, self.profile)
        self.addCleanup(self.client.stop)
        self.client.start()
        self.reader = PageReader.from_profile(self.profile, timeout=30)
        self.addCleanup(self.reader.close)
        self.login = self.reader.wait_for_page(self.first_page, timeout=30)
        try:
            self.reader.wait_for(self.login, "document.readyState === 'complete' && "
                                                "typeof window.OpenGameWindow === 'function'",
                                    timeout=20)
        except AssertionError as failure:
            raise AssertionError("%s; the page says %s; the browser's pages are %s; the portal "
                                 "saw %s; the client said %s" % (
                                     failure, self.page_state(self.login), self.page_list(),
                                     self.requests(), self.client.log()[-2000:])) from None

    def page_state(self, page):
        try:
            return self.reader.evaluate(page, "JSON.stringify([location.href, document.readyState, "
                                              "typeof window.OpenGameWindow, "
                                              "typeof window.__ashgroveSignal, "
                                              "!!window.__ashgroveReady])")
        except Exception as error:  # what the page cannot say is said instead
            return repr(error)

    def page_list(self):
        try:
            return [page.url for page in self.reader.pages()]
        except Exception as error:  # what the browser cannot say is said instead
            return repr(error)

    def requests(self):
        """The portal's request lines, without their times."""
        return [line.split("] ", 1)[-1] for line in self.portal.log().splitlines()]

    def login_view(self):
        """The engine browser window that shows the login page."""
        return wait_for(lambda: next((w for w in self.client.windows()
                                      if w["class"] == ENGINE_BROWSER and w["visible"]
                                      and w["width"] > 600), None), what="the login panel")

    def click(self, page, view, selector):
        x, y = self.reader.element_centre(page, selector)
        click_at(view["client_x"] + x, view["client_y"] + y)

    def game_frame(self):
        return wait_for(lambda: next((w for w in self.client.top_windows(visible=True)
                                      if w["class"].startswith("AfxFrame")), None),
                        timeout=20, what="the game window")

    def assert_marker_arrives(self, game, since=0):
        # The marker is set at a load end, on the engine's IO thread; a
        # request after that carries it. Reloaded until one does, as the
        # setting may still be on its way on a busy machine.
        for _ in range(5):
            self.reader.evaluate(game, "location.reload()")
            try:
                wait_for(lambda: self.marked(since), timeout=4,
                         what="the marker cookie at the game server")
                break
            except AssertionError:
                game = self.reader.wait_for_page("/game")
        self.assertTrue(self.marked(since),
                        "the marker cookie at the game server: %s" % self.requests()[since:])

    def wait_until_drawn(self, view, shot):
        """The portal's dark page in the view, not the white of an empty
        panel: the first frame comes a moment after the page has loaded."""
        wait_for(lambda: sum(screenshot().pixel(view["x"] + 10, view["y"] + 10)) < 300,
                 what="the page drawn in its panel")
        self.shot(shot)

    def marked(self, since=0):
        """Whether a game request after the first `since` ones carried the marker."""
        return any(line.startswith("GET /game ") and "plover=1=" in line
                   for line in self.requests()[since:])


class RealPages(RealPagesCase):
    def test_the_login_page_is_drawn_typed_into_and_enters_the_game(self):
        view = self.login_view()
        self.wait_until_drawn(view, "real-login")

        for field, text in (("name", "player1"), ("password", "s3cret!")):
            self.click(self.login, view, "input[name=%s]" % field)
            time.sleep(0.3)
            xdotool("type", text)
            # Read until the whole text is there: the page sees the keys one by one.
            typed = "document.querySelector('input[name=%s]').value" % field
            wait_for(lambda: self.reader.evaluate(self.login, typed) == text, timeout=10,
                     what=lambda: "the typed %s, seen %r" % (field, self.reader.evaluate(
                         self.login, typed)))

        self.click(self.login, view, "a.enter")
        frame = self.game_frame()
        self.assertTrue(frame["zoomed"])
        game = self.reader.wait_for_page("/game", timeout=20)
        self.reader.wait_for(game, "document.readyState === 'complete'")
        self.assert_marker_arrives(game)
        game = self.reader.wait_for_page("/game")
        self.assertIn("已收到", self.reader.wait_for(
            game, "document.readyState === 'complete' && document.body.innerText"))
        time.sleep(1)
        self.shot("real-game")

    def test_tab_escape_and_enter_in_the_login_page_reach_the_page_not_the_stack(self):
        from test_login_screen import visible_stack
        view = self.login_view()
        self.wait_until_drawn(view, "real-login-keys")
        self.reader.evaluate(self.login, "window.__keys = []; document.addEventListener("
                                         "'keydown', e => window.__keys.push(e.key), true); 1")
        self.click(self.login, view, "input[name=name]")
        time.sleep(0.3)
        xdotool("key", "Tab")
        wait_for(lambda: self.reader.evaluate(
            self.login, "document.activeElement && document.activeElement.name") == "password",
            timeout=10, what="the focus moved by Tab to the password field")
        xdotool("key", "Escape")
        wait_for(lambda: self.reader.evaluate(self.login, "window.__keys.join(',')")
                 == "Tab,Escape", timeout=10, what="Tab and Escape at the page")
        self.assertTrue(visible_stack(self.client), "Escape leaves the stack")
        xdotool("type", "s3cret!")
        xdotool("key", "Return")
        # Enter submits the page's form, as in any browser.
        wait_for(lambda: any(line.startswith("POST /login") for line in self.requests()),
                 timeout=20, what="the form posted by Enter")
        self.assertTrue(visible_stack(self.client), "Enter leaves the stack")
        self.shot("real-login-after-enter")

    def test_quick_start_opens_the_game_through_the_page_binding(self):
        self.click(self.login, self.login_view(), "#quick")
        self.game_frame()
        self.reader.wait_for_page("/game", timeout=20)

    def test_links_with_targets_go_outside_or_open_as_engine_popups(self):
        view = self.login_view()
        self.click(self.login, view, "a[href$='/external']")
        wait_for(lambda: "http://127.0.0.1/external" in self.client.external_urls(),
                 timeout=10, what="the external link at the external browser")
        self.click(self.login, view, "#oauth")
        popup = self.reader.wait_for_page("/oauth/authorize", timeout=20)
        self.assertIn("client=ashgrove", popup.url)
        # The engine's own popup window shows it.
        wait_for(lambda: any(w["class"] == ENGINE_BROWSER and w["parent"] == 0
                             for w in self.client.windows()), what="the popup window")


NOTICE = (255, 244, 206)  # the band a panel shows when its page or browser is gone


class BrowserPages(RealPagesCase):
    """What the client's Chromium holds beside its panels' pages."""
    automation = True

    def test_every_page_of_the_browser_is_a_panels_own(self):
        # The empty page Chromium opens at its start is taken by the first
        # panel: none is left over that nobody shows. (Chromium's pages of
        # its own user interface, chrome://, are no web pages.)
        engine = self.client.automation

        def holdings():
            pages = sorted(p.url for p in self.reader.pages() if not p.url.startswith("chrome://"))
            return pages, sorted(engine.browsers())

        # Panels made after the login page (the hidden game window's) may
        # still be on their way: read once nothing has changed for a while.
        seen = []

        def settled():
            seen.append(holdings())
            return len(seen) >= 4 and all(h == seen[-1] for h in seen[-4:])

        wait_for(settled, timeout=20, interval=0.5, what=lambda: "settled: %s" % seen[-4:])
        pages, browsers = seen[-1]
        self.assertEqual(len(pages), len(browsers),
                         "pages %s against engine browsers %s" % (pages, browsers))


class GameWindowOnRealPages(RealPagesCase):
    """The panels variant: homepage, bbs and reload buttons at x 200, 230 and
    260 of the caption, the menu 84 from the right."""
    variant = "panels"

    def enter_game(self):
        self.click(self.login, self.login_view(), "#quick")
        frame = self.game_frame()
        game = self.reader.wait_for_page("/game", timeout=20)
        self.reader.wait_for(game, "document.readyState === 'complete'")
        return frame, game

    def click_caption(self, frame, x):
        click_at(frame["x"] + x + 9, frame["y"] + 14)

    def count(self, request):
        return sum(1 for line in self.requests() if line.startswith(request))

    def game_view(self):
        """The engine browser window of the active game panel."""
        return wait_for(lambda: next((w for w in self.client.windows()
                                      if w["class"] == ENGINE_BROWSER and w["visible"]
                                      and w["width"] > 900), None), what="the game panel")

    def shows_notice(self):
        view = self.game_view()
        return screenshot().pixel(view["x"] + 4, view["y"] + 4) == NOTICE

    def test_panels_reload_switch_account_and_close(self):
        frame, _ = self.enter_game()
        for x, page in ((230, "/bbs"), (200, "/game")):
            before = self.count("GET %s " % page)
            self.click_caption(frame, x)
            wait_for(lambda: self.count("GET %s " % page) > before, timeout=20,
                     what="the %s panel's page" % page)
        wait_for(lambda: sum(1 for p in self.reader.pages() if p.url.endswith("/game")) == 2,
                 what="the game and homepage panels")

        before = self.count("GET /game ")
        self.click_caption(frame, 260)
        wait_for(lambda: self.count("GET /game ") > before, timeout=20, what="the reload")

        logins = self.count("GET /login ")
        choose_from_menu(self.client, frame, 1)
        confirm(self, self.client, "你确实要退出到切换账号页面?")
        wait_for(lambda: self.count("GET /logout ") == 1, timeout=20, what="the logout page")
        wait_for(lambda: self.count("GET /login ") > logins, timeout=20,
                 what="a fresh login page")
        old = self.login.id
        self.login = wait_for(lambda: next((p for p in self.reader.pages()
                                            if p.url.endswith("/login") and p.id != old), None),
                              timeout=20, what="the new login page")
        self.reader.wait_for(self.login, "document.readyState === 'complete' && "
                                         "typeof window.OpenGameWindow === 'function'")
        view = self.login_view()
        self.wait_until_drawn(view, "real-login-again")

        # Closing ends the client, and with it its browser.
        self.click(self.login, view, "#quick")
        frame = self.game_frame()
        click_at(frame["x"] + frame["width"] - 24 + 9, frame["y"] + 14)
        confirm(self, self.client, "你确定要退出微端?")
        self.assertEqual(self.client.wait_exit(timeout=30), 0)
        wait_for(lambda: not browser_runs(self.profile), timeout=20,
                 what="the client's Chromium to end with it")

    def crash(self, page):
        try:
            self.reader._call(page, "Page.crash", {}, timeout=2)
        except Exception:
            pass  # a crashed page answers nothing

    def game_requests_since(self, since):
        return any(line.startswith("GET /game ") for line in self.requests()[since:])

    def test_a_crashed_page_or_a_browser_that_died_comes_back(self):
        frame, game = self.enter_game()

        # The page's renderer crashes: the panel comes back by itself.
        since = len(self.requests())
        self.crash(game)
        wait_for(lambda: self.game_requests_since(since), timeout=30,
                 what="the crashed game page loaded again by itself")
        game = self.reader.wait_for_page("/game", timeout=20)
        wait_for(lambda: not self.shows_notice(), timeout=20, what="the page back")
        # Again soon after: the band stays until the player reloads.
        self.crash(game)
        wait_for(self.shows_notice, timeout=20, what="the crash notice")
        self.shot("panel-notice")
        since = len(self.requests())
        self.click_caption(frame, 260)
        game = self.reader.wait_for_page("/game", timeout=20)
        wait_for(lambda: not self.shows_notice(), timeout=20, what="the page back")
        self.assert_marker_arrives(game, since)

        # The whole browser dies: another one starts by itself, and every
        # panel comes back with what it showed.
        self.reader.close()
        since = len(self.requests())
        browser_processes.kill_running(self.profile)
        wait_for(lambda: self.game_requests_since(since), timeout=40,
                 what="the game page from a new browser")
        self.reader = PageReader.from_profile(self.profile, timeout=30)
        game = self.reader.wait_for_page("/game", timeout=20)
        wait_for(lambda: not self.shows_notice(), timeout=20, what="the page back")
        self.reader.wait_for(game, "document.readyState === 'complete'")
        self.reader.wait_for_page("/login", timeout=20)  # the hidden login panel, too
        self.assert_marker_arrives(game, since)
        self.shot("real-game-after-restart")


if __name__ == "__main__":
    unittest.main()
