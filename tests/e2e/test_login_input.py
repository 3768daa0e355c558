"""The login screen under a player's hands: keys and double-clicks on the
stack, minimising it as one, the questions it asks staying above it, and the
picture buttons' looks under real input, read back from the screen."""

import json
import subprocess
import time
import unittest

from harness import (PROBE, Client, ClientTestCase, click_at, click_centre, dialog_with_caption,
                     drag, place, save_shot, wait_for, what_shows, xdotool)
from test_caption import look
from test_login_screen import (box_text, login_stack, post, restore, visible_stack,
                               wait_for_login_screen)

QUESTION = "Ashgrove微端"
WM_SYSCOMMAND, SC_MINIMIZE = 0x0112, 0xF020
IDOK, IDCANCEL = 1, 2
# Points in the background's client area: a bare part of the picture (left
# of the login panel), the minimise and the close picture buttons' middles.
BARE = (150, 300)
MINIMISE = (928 + 14, 51 + 16)
CLOSE = (957 + 15, 64 + 16)


def screen_point(window, offset):
    return window["client_x"] + offset[0], window["client_y"] + offset[1]


def focus_of(client, window):
    """The focus and active windows of the thread that owns `window`."""
    out = subprocess.run(["wine", PROBE, "focus", str(window["thread"])], env=client.env,
                         capture_output=True, check=True, timeout=60).stdout
    return json.loads(out.decode().strip().splitlines()[-1])


def stack_state(client):
    """(visible, iconic, place) of each window of the stack."""
    return [(w["visible"], w["iconic"], place(w)) for w in login_stack(client)]


def questions(client):
    return [w for w in client.top_windows(class_name="#32770", visible=True)
            if w["title"] == QUESTION]


def answer(client, box, button):
    """Answers a question with a click on its OK or Cancel button."""
    target = next(w for w in client.children(box["hwnd"]) if w["id"] == button)
    for _ in range(3):
        click_centre(target)
        try:
            wait_for(lambda: not (client.window(box["hwnd"]) or {}).get("visible")
                     or client.process.poll() is not None, timeout=5, what="the answer")
            return
        except AssertionError:
            pass
    raise AssertionError("the question kept three clicks; %s" % what_shows(client))


def z_order(client):
    """The client's visible top-level windows, the uppermost first."""
    return [w["hwnd"] for w in client.top_windows(visible=True)]


class StackCase(ClientTestCase):
    def settled_stack(self, client):
        wait_for_login_screen(client)
        # Wine can deliver the placing moves late; a player meets a still stack.
        time.sleep(1.0)
        return login_stack(client)

    def click_background(self, client):
        """A click on the bare background picture. It moves nothing and
        takes no keyboard: keys go on to where they went."""
        background = login_stack(client)[0]
        click_at(*screen_point(background, BARE))
        time.sleep(0.5)

    def activate_background(self, client):
        """The background with the keyboard, as the taskbar leaves it: a
        click on the picture drags, but never activates it."""
        background = login_stack(client)[0]
        post(client, background["hwnd"], WM_SYSCOMMAND, SC_MINIMIZE, 0)
        wait_for(lambda: login_stack(client)[0]["iconic"], what="the minimised background")
        restore(client, background["hwnd"])
        wait_for(lambda: focus_of(client, background)["focus"] == background["hwnd"],
                 what=lambda: "the keyboard on the background: %s" % focus_of(client, background))
        time.sleep(0.5)

    def focus_button(self, client, offset):
        """Presses a picture button, leaves it and lets go outside: no click,
        but the button has the keyboard."""
        top = login_stack(client)[2]
        button = next(w for w in client.children(top["hwnd"])
                      if w["x"] <= screen_point(top, offset)[0] < w["x"] + w["width"]
                      and w["y"] <= screen_point(top, offset)[1] < w["y"] + w["height"])
        xdotool("mousemove", *screen_point(top, offset))
        time.sleep(0.2)
        xdotool("mousedown", 1)
        time.sleep(0.3)
        xdotool("mousemove", *screen_point(top, (BARE[0], BARE[1] + 100)))
        time.sleep(0.3)
        xdotool("mouseup", 1)
        wait_for(lambda: focus_of(client, top)["focus"] == button["hwnd"],
                 what=lambda: "the keyboard on the button: %s" % focus_of(client, top))
        return button


class Keys(StackCase):
    def test_enter_and_escape_leave_every_window_of_the_stack_in_place(self):
        with Client(automation=False) as client:
            self.settled_stack(client)
            before = stack_state(client)
            for where in ("clicked background", "background", "minimise button", "close button"):
                for key in ("Return", "Escape", "KP_Enter"):
                    with self.subTest(where=where, key=key):
                        if where == "clicked background":
                            self.click_background(client)
                        elif where == "background":
                            self.activate_background(client)
                        else:
                            self.focus_button(client, MINIMISE if "minimise" in where else CLOSE)
                        xdotool("key", key)
                        time.sleep(0.6)
                        self.assertEqual(stack_state(client), before)
                        self.assertEqual(questions(client), [])
            self.shot("login-keys")

    def test_alt_f4_on_any_window_of_the_stack_asks_to_quit_and_cancel_keeps_it(self):
        with Client(automation=False) as client:
            self.settled_stack(client)
            before = stack_state(client)
            for where in ("background", "top window", "login window"):
                with self.subTest(where=where):
                    if where == "background":
                        self.activate_background(client)
                    elif where == "top window":
                        self.focus_button(client, MINIMISE)
                    else:
                        # A click on the login page's panel gives it the keyboard.
                        login = login_stack(client)[1]
                        panel = next(w for w in client.windows()
                                     if w["class"] == "MiniBrowser" and w["parent"] == login["hwnd"])
                        click_centre(panel)
                        time.sleep(0.5)
                    xdotool("key", "alt+F4")
                    box = wait_for(lambda: next(iter(questions(client)), None),
                                   what=lambda: "the quit question; " + what_shows(client))
                    self.assertEqual(box_text(client, box), "你确定要退出微端?")
                    self.shot("alt-f4-%s" % where.replace(" ", "-"))
                    answer(client, box, IDCANCEL)
                    time.sleep(0.5)
                    self.assertEqual(stack_state(client), before)
            # The last question answered OK ends the client as the taskbar's close does.
            self.focus_button(client, CLOSE)
            xdotool("key", "alt+F4")
            answer(client, wait_for(lambda: next(iter(questions(client)), None),
                                    what="the quit question"), IDOK)
            self.assertEqual(client.wait_exit(), 0)


class DoubleClicks(StackCase):
    def double_click(self, x, y):
        xdotool("mousemove", int(x), int(y))
        time.sleep(0.2)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        time.sleep(1.0)

    def test_a_double_click_on_the_background_does_nothing(self):
        with Client(automation=False) as client:
            self.settled_stack(client)
            before = stack_state(client)
            background = login_stack(client)[0]
            self.double_click(*screen_point(background, BARE))
            self.shot("login-double-click")
            self.assertEqual(stack_state(client), before)
            self.assertFalse(login_stack(client)[0]["zoomed"])

    def test_a_double_click_on_the_close_button_asks_once(self):
        with Client(automation=False) as client:
            background = self.settled_stack(client)[0]
            self.double_click(*screen_point(background, CLOSE))
            box = wait_for(lambda: next(iter(questions(client)), None), what="the quit question")
            time.sleep(1.0)
            self.assertEqual(len(questions(client)), 1)
            answer(client, box, IDCANCEL)
            time.sleep(1.5)
            self.assertEqual(questions(client), [], "no second question after the first")
            self.assertTrue(visible_stack(client))


class Minimising(StackCase):
    def minimised(self, client):
        stack = login_stack(client)
        return stack if stack[0]["iconic"] and not any(w["visible"] for w in stack[1:]) else None

    def assert_restored_as_one(self, client, before):
        restored = wait_for(lambda: (lambda s: s if s and not s[0]["iconic"] else None)(
            visible_stack(client)), what=lambda: "the restored stack: %s" % stack_state(client))
        self.assertEqual([place(w) for w in restored], [p for _, _, p in before])
        order = z_order(client)
        background, login, top = (w["hwnd"] for w in restored)
        self.assertLess(order.index(top), order.index(login))
        self.assertLess(order.index(login), order.index(background))
        time.sleep(1.0)
        screen, _ = self.shot("login-restored")
        # The page and the close button show over the background again.
        x, y = before[0][2][:2]
        self.assertGreater(min(screen.pixel(x + 500, y + 300)), 200, "the login page")
        self.assertGreater(max(screen.pixel(*screen_point(restored[0], (972, 80)))), 150,
                           "the close button")

    def test_the_minimise_button_and_the_taskbar_take_the_whole_stack_and_bring_it_back(self):
        with Client(automation=False) as client:
            self.settled_stack(client)
            before = stack_state(client)
            for how in ("button", "taskbar"):
                with self.subTest(how=how):
                    background = login_stack(client)[0]
                    for _ in range(3):
                        # A click on a stack still being mapped can be lost.
                        if how == "button":
                            click_at(*screen_point(background, MINIMISE))
                        else:
                            post(client, background["hwnd"], WM_SYSCOMMAND, SC_MINIMIZE, 0)
                        try:
                            wait_for(lambda: self.minimised(client), timeout=5,
                                     what=lambda: "the stack minimised: %s" % stack_state(client))
                            break
                        except AssertionError:
                            pass
                    self.assertTrue(self.minimised(client), stack_state(client))
                    screen, _ = self.shot("login-minimised")
                    # Nothing of the page or the buttons stays where the stack was.
                    x, y = before[0][2][:2]
                    for offset in ((500, 300), (972, 80)):
                        self.assertLess(max(screen.pixel(x + offset[0], y + offset[1])), 30,
                                        offset)
                    restore(client, background["hwnd"])
                    self.assert_restored_as_one(client, before)


class Questions(StackCase):
    def test_the_quit_question_stays_above_the_stack_and_holds_it_until_answered(self):
        with Client(automation=False) as client:
            background, login, top = self.settled_stack(client)
            before = stack_state(client)
            for how in ("close button", "taskbar"):
                with self.subTest(how=how):
                    if how == "close button":
                        click_at(*screen_point(background, CLOSE))
                    else:
                        post(client, background["hwnd"], WM_SYSCOMMAND, 0xF060, 0)
                    box = wait_for(lambda: next(iter(questions(client)), None),
                                   what="the quit question")
                    self.assertEqual(box["owner"], top["hwnd"])
                    # A drag on the background while the question waits: the
                    # stack stays, and so does the question above it.
                    drag(screen_point(background, BARE), (-80, 60))
                    time.sleep(0.5)
                    self.assertEqual(stack_state(client), before)
                    order = z_order(client)
                    for window in (background, login, top):
                        self.assertLess(order.index(box["hwnd"]), order.index(window["hwnd"]))
                    self.assertFalse(any(w["enabled"] for w in login_stack(client)))
                    screen, _ = self.shot("quit-question-above-%s" % how.replace(" ", "-"))
                    answer(client, box, IDCANCEL)
                    wait_for(lambda: all(w["enabled"] for w in login_stack(client)),
                             what="the stack usable again")
            # Usable again: a drag moves it.
            drag(screen_point(background, BARE), (-80, 60))
            moved = wait_for(lambda: (lambda b: b if b["x"] != background["x"] else None)(
                login_stack(client)[0]), what="the stack moved after the answer")
            self.assertEqual((moved["x"], moved["y"]), (background["x"] - 80, background["y"] + 60))


class PictureButtonLooks(StackCase):
    """The minimise button: 1020 normal (also its focus and disabled look),
    1022 hover, 1021 pressed."""

    def looks(self, client, name):
        background = login_stack(client)[0]
        x, y = screen_point(background, (928, 51))
        return look(self.shot("button-%s" % name)[0], x, y, [1020, 1021, 1022])

    def move(self, client, offset):
        xdotool("mousemove", *screen_point(login_stack(client)[0], offset))
        time.sleep(0.5)

    def test_each_look_follows_the_pointer_and_the_button_state(self):
        away = (BARE[0], BARE[1] + 100)
        with Client(automation=False) as client:
            self.settled_stack(client)
            seen = {}
            self.move(client, away)
            seen["normal"] = self.looks(client, "normal")
            self.move(client, MINIMISE)
            seen["hover"] = self.looks(client, "hover")
            xdotool("mousedown", 1)
            time.sleep(0.5)
            seen["pressed"] = self.looks(client, "pressed")
            self.move(client, away)
            seen["left while pressed"] = self.looks(client, "left-pressed")
            self.move(client, MINIMISE)
            seen["back while pressed"] = self.looks(client, "back-pressed")
            self.move(client, away)
            xdotool("mouseup", 1)
            time.sleep(0.5)
            seen["released outside"] = self.looks(client, "released-outside")
            self.assertFalse(login_stack(client)[0]["iconic"], "no click from a release outside")
            top = login_stack(client)[2]
            button = next(w for w in client.children(top["hwnd"]) if w["id"] == 0x8000 + 1001)
            self.assertEqual(focus_of(client, top)["focus"], button["hwnd"])
            seen["focus"] = self.looks(client, "focus")
            subprocess.run(["wine", PROBE, "enable", str(button["hwnd"]), "0"], env=client.env,
                           check=True, capture_output=True, timeout=60)
            self.move(client, MINIMISE)
            seen["disabled under the pointer"] = self.looks(client, "disabled")
            self.assertEqual(seen, {"normal": 1020, "hover": 1022, "pressed": 1021,
                                    "left while pressed": 1020, "back while pressed": 1021,
                                    "released outside": 1020, "focus": 1020,
                                    "disabled under the pointer": 1020})


if __name__ == "__main__":
    unittest.main()
