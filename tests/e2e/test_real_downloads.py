"""The members' corner and the players' guide on real pages: the client on
its Chromium backend with the demo portal, reached from the login page with
real clicks. The corner's HTTP challenge is answered by the client with an
empty name and password; the guide is offered in the Save As dialog, whose
buttons are pressed with real clicks too, and is saved in the player's
Documents folder, or not at all when the dialog is cancelled."""

import glob
import os
import time
import urllib.request

from harness import WINEPREFIX, click_centre, wait_for
from test_real_pages import RealPagesCase

GUIDE = "ashgrove-guide.txt"
IDOK, IDCANCEL = 1, 2


def saved_guides():
    """The guide wherever a Documents folder of the prefix holds it."""
    return glob.glob(os.path.join(WINEPREFIX, "drive_c", "users", "*", "Documents", GUIDE))


class RealDownloads(RealPagesCase):
    def setUp(self):
        for path in saved_guides():
            os.unlink(path)
        super().setUp()

    def click_link(self, selector):
        self.click(self.login, self.login_view(), selector)

    def dialogs(self):
        """The client's top-level dialog windows; its login windows are some."""
        return {w["hwnd"]: w for w in self.client.windows()
                if w["class"] == "#32770" and not w["parent"] and w["visible"]}

    def open_guide(self):
        """Clicks the guide's link; the Save As dialog that comes up."""
        before = self.dialogs()
        self.click_link("#guide")
        return wait_for(lambda: next((w for h, w in self.dialogs().items() if h not in before),
                                     None), timeout=30, what="the Save As dialog")

    def dialog_gone(self, dialog):
        return wait_for(lambda: dialog["hwnd"] not in self.dialogs(), what="the dialog gone")

    def press(self, dialog, button):
        """Clicks the dialog's button as the player would."""
        found = wait_for(lambda: next((w for w in self.client.children(dialog["hwnd"])
                                       if w["id"] == button and w["visible"]), None),
                         what="button %d of the dialog" % button)
        click_centre(found)

    def test_the_members_corner_lets_the_client_in_with_empty_credentials(self):
        self.click_link("#members")
        members = self.reader.wait_for_page("/members/", timeout=20)
        self.assertEqual(self.reader.wait_for(
            members, "document.readyState === 'complete' && "
                     "document.querySelector('#auth').dataset.state"), "granted")
        self.assertEqual(self.reader.evaluate(
            members, "document.querySelector('#auth-name').textContent"), "（空）")
        self.assertEqual(self.reader.evaluate(
            members, "document.querySelector('#auth-password').textContent"), "（空）")
        # Whether the portal's session cookie went along depends on what the
        # profile saw before; only the credentials matter here.
        requests = [" | ".join(part for part in line.split(" | ") if not part.startswith("Cookie:"))
                    for line in self.requests()]
        self.assertIn("GET /members/ HTTP/1.1 | 401", requests)
        self.assertIn("GET /members/ HTTP/1.1 | Authorization: Basic Og== | 200", requests)

    def test_the_guide_is_saved_where_the_dialog_says(self):
        dialog = self.open_guide()
        self.shot("real-save-as")
        self.press(dialog, IDOK)
        saved = wait_for(lambda: saved_guides(), timeout=30, what="the saved guide")
        with urllib.request.urlopen("http://127.0.0.1/download/" + GUIDE, timeout=10) as r:
            expected = r.read()
        wait_for(lambda: os.path.getsize(saved[0]) == len(expected), timeout=10,
                 what="the whole guide")
        with open(saved[0], "rb") as f:
            self.assertEqual(f.read(), expected)
        self.dialog_gone(dialog)

    def test_a_cancelled_dialog_saves_nothing_and_the_page_goes_on(self):
        dialog = self.open_guide()
        self.press(dialog, IDCANCEL)
        self.dialog_gone(dialog)
        time.sleep(2)
        self.assertEqual(saved_guides(), [])
        # The login page is still there and answers.
        self.assertEqual(self.reader.evaluate(self.login, "location.pathname"), "/login")
