"""What a player touches on a real page in the client on its Chromium
backend: the cursor under the pointer, a drop-down list, text composed with
an input method. The page is the demo portal's /probe/touch; what it heard is
read through the tests' own DevTools connection, what the player sees from
the X server (the cursor) and the screen."""

import subprocess
import time
import unittest

import harness
from harness import wait_for, xdotool
from test_real_pages import RealPagesCase
from x_cursor import cursor_image

# The system cursors the probe shows, in its order.
SYSTEM_CURSORS = ("arrow", "hand", "ibeam", "cross", "no")


class PageTouch(RealPagesCase):
    def open_touch(self):
        self.reader.evaluate(self.login, "location.href = '/probe/touch'")
        page = self.reader.wait_for_page("/probe/touch", timeout=20)
        self.reader.wait_for(page, "document.readyState === 'complete' && "
                                   "document.getElementById('same').contentDocument"
                                   ".readyState === 'complete'", timeout=20)
        return page

    def system_cursors(self):
        """Each system cursor as this display shows it, read over the
        probe's windows of them at the bottom left of the screen."""
        x, y = 20, 960
        shower = subprocess.Popen(["wine", harness.PROBE, "cursors", "60", str(x), str(y)],
                                  env=self.client.env, stdout=subprocess.PIPE)
        self.addCleanup(shower.wait)
        self.addCleanup(shower.kill)
        self.assertTrue(shower.stdout.readline().strip(), "the probe's cursor windows")
        shown = {}
        for index, name in enumerate(SYSTEM_CURSORS):
            xdotool("mousemove", x + 40 * index + 20, y + 20)
            shown[name] = wait_for(lambda: self.settled_cursor(), what="the %s cursor" % name)
        # Told apart, or nothing below would say anything.
        self.assertEqual(len(set(shown.values())), len(SYSTEM_CURSORS))
        shower.kill()
        return shown

    @staticmethod
    def settled_cursor():
        """The cursor once two readings a moment apart agree."""
        first = cursor_image()
        time.sleep(0.2)
        return first if cursor_image() == first else None

    def test_the_cursor_follows_what_the_pointer_is_over(self):
        cursors = self.system_cursors()
        page = self.open_touch()
        view = self.login_view()
        frame = self.reader.element_rect(page, "#same")
        inner = self.reader.evaluate(
            page, "(() => { const r = document.getElementById('same').contentDocument"
                  ".getElementById('inner').getBoundingClientRect();"
                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()")

        def at(selector):
            return self.reader.element_centre(page, selector)

        # Over each thing and away again, so every change is seen.
        cases = (
            ("link", at("#link"), "hand"),
            ("plain box", at("#plain"), "arrow"),
            ("text field", at("#name"), "ibeam"),
            ("CSS crosshair", at("#cross"), "cross"),
            ("image cursor's fallback", at("#busy"), "no"),
            ("text", at("#text"), "ibeam"),
            ("link in a frame", (frame.x + 1 + inner[0], frame.y + 1 + inner[1]), "hand"),
            ("plain box after the frame", at("#plain"), "arrow"),
            ("page beside the text", (frame.x + frame.width - 10, at("#text")[1]), "arrow"),
        )
        for name, (x, y), expected in cases:
            with self.subTest(over=name):
                # Two moves: a pointer arrives from somewhere.
                xdotool("mousemove", view["client_x"] + int(x) - 2, view["client_y"] + int(y))
                xdotool("mousemove", view["client_x"] + int(x), view["client_y"] + int(y))
                wait_for(lambda: self.settled_cursor() == cursors[expected], timeout=10,
                         what=lambda: "the %s cursor; shown is the %s one" % (
                             expected, next((n for n, c in cursors.items()
                                             if c == cursor_image()), "unknown")))

    def server_log(self, page):
        return self.reader.evaluate(page, "document.getElementById('log').textContent")

    def server_list(self):
        return next((w for w in self.client.top_windows(visible=True)
                     if w["class"].lower() == "listbox"), None)

    def wait_for_list(self, shown):
        if shown:
            return wait_for(self.server_list, timeout=10, what="the server list shown")
        wait_for(lambda: not self.server_list(), timeout=10, what="the server list gone")

    def test_a_drop_down_list_shows_under_its_element_and_sets_the_choice(self):
        page = self.open_touch()
        view = self.login_view()
        value = "document.getElementById('server').value"
        # Closed, the list takes arrows as a browser's does; the disabled
        # server is passed over.
        self.click(page, view, "#name")
        xdotool("key", "Tab")
        self.reader.wait_for(page, "document.activeElement.id === 'server'", timeout=10)
        xdotool("key", "Down")
        xdotool("key", "Down")
        self.reader.wait_for(page, value + " === 's4'", timeout=10)
        self.assertFalse(self.server_list())
        self.assertEqual(self.server_log(page), "input:s2\nchange:s2\ninput:s4\nchange:s4\n")
        # A click opens it as a Windows list under the element, owned by the
        # panel's top-level window.
        box = self.reader.element_rect(page, "#server")
        self.click(page, view, "#server")
        shown = self.wait_for_list(True)
        owner = self.client.window(shown["owner"])
        self.assertTrue(owner and not owner["parent"], owner)
        self.assertLessEqual(abs(shown["x"] - (view["client_x"] + box.x)), 2, shown)
        self.assertLessEqual(abs(shown["y"] - (view["client_y"] + box.y + box.height)), 2, shown)
        self.assertGreaterEqual(shown["width"], int(box.width) - 1)
        time.sleep(0.5)
        self.shot("touch-select-open")
        # A click on a row chooses it; the page hears input and change.
        row = (shown["height"] - 2) / 6
        xdotool("mousemove", shown["x"] + shown["width"] // 2, int(shown["y"] + 1 + row * 4.5))
        time.sleep(0.3)
        xdotool("click", 1)
        self.wait_for_list(False)
        self.reader.wait_for(page, value + " === 's5'", timeout=10)
        self.assertTrue(self.server_log(page).endswith("input:s5\nchange:s5\n"),
                        self.server_log(page))
        self.shot("touch-select-chosen")
        # Opened from the keyboard, moved in and taken with Enter; the keys
        # then go to the page again.
        cases = (
            ("Enter takes the row", ["alt+Down", "Down", "Return"], "s6"),
            ("Escape leaves it", ["alt+Down", "Up", "Escape"], "s6"),
            ("a closed list's arrow again", ["Up"], "s5"),
        )
        for name, keys, expected in cases:
            with self.subTest(name):
                for key in keys:
                    xdotool("key", key)
                    if key == "alt+Down":
                        self.wait_for_list(True)
                    time.sleep(0.3)
                self.wait_for_list(False)
                self.reader.wait_for(page, "%s === %r" % (value, expected), timeout=10)
        # A click beside the open list closes it unchosen.
        heard = self.server_log(page)
        self.click(page, view, "#server")
        self.wait_for_list(True)
        self.click(page, view, "#plain")
        self.wait_for_list(False)
        time.sleep(0.5)
        self.assertEqual((self.reader.evaluate(page, value), self.server_log(page)), ("s5", heard))

    def ime(self, view, action, text=None):
        """The panel's input method, driven from inside the client's thread."""
        words = ["ime", view["hwnd"], action] + ([text] if text is not None else [])
        self.assertTrue(self.client.probe(*words), "the input method %s" % action)

    def test_composed_text_shows_at_the_caret_and_goes_in_once(self):
        page = self.open_touch()
        view = self.login_view()
        chat = "document.getElementById('chat')"
        self.click(page, view, "#chat")
        self.reader.wait_for(page, "document.activeElement.id === 'chat'", timeout=10)
        xdotool("type", "hi ")
        self.reader.wait_for(page, chat + ".value === 'hi '", timeout=10)
        # Composing: the page shows what is composed, at the caret.
        for composed in ("ni", "ni hao", "你好"):
            self.ime(view, "compose", composed)
            self.reader.wait_for(page, "%s.value === %r" % (chat, "hi " + composed), timeout=10)
        self.assertEqual(self.server_log(page), "compositionstart:\n")
        time.sleep(0.5)
        self.shot("touch-ime-composing")
        # Committed: in once, and the page hears the composition end.
        self.ime(view, "commit")
        self.reader.wait_for(page, "document.getElementById('log').textContent"
                                   ".includes('compositionend')", timeout=10)
        time.sleep(0.5)
        self.assertEqual(self.reader.evaluate(page, chat + ".value"), "hi 你好")
        self.assertEqual(self.server_log(page), "compositionstart:\ncompositionend:你好\n")
        # Cancelled: what was composed goes, what was committed stays, and
        # typing goes on as before.
        self.ime(view, "compose", "ma")
        self.reader.wait_for(page, chat + ".value === 'hi 你好ma'", timeout=10)
        self.ime(view, "cancel")
        self.reader.wait_for(page, chat + ".value === 'hi 你好'", timeout=10)
        xdotool("type", "!")
        self.reader.wait_for(page, chat + ".value === 'hi 你好!'", timeout=10)


if __name__ == "__main__":
    unittest.main()
