"""The panels' X agent (platform/cef/backend/chromium/panel_agent.py) on a
real X display, with windows of our own standing in for Chromium's: its
handshake over the FIFOs, its end with its client's end, and where it puts
the windows it is told about."""

import ctypes
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

AGENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "platform", "cef",
                     "backend", "chromium", "panel_agent.py")
W = ctypes.c_ulong
POINTER_ROOT = 1
# A window of ours inside one of the agent's goes with it: the errors of
# later calls on it are no failure. Kept for the process's whole life, as
# Xlib keeps the handler.
IGNORE_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def wait_for(condition, timeout=5.0, what="condition"):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            if not value:
                raise AssertionError("timed out waiting for " + what)
            return value
        time.sleep(0.02)


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", W), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", W), ("backing_pixel", W),
                ("save_under", ctypes.c_int), ("colormap", W), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


class Display:
    """Windows of our own on the test's display, and what X says of them."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        p = ctypes.c_void_p
        for name, args in (("XDefaultRootWindow", []), ("XFlush", []), ("XSync", [ctypes.c_int]),
                           ("XCreateSimpleWindow", [W, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                                    ctypes.c_uint, ctypes.c_uint, W, W]),
                           ("XSetClassHint", [W, ctypes.POINTER(ClassHint)]),
                           ("XStoreName", [W, ctypes.c_char_p]), ("XMapWindow", [W]),
                           ("XDestroyWindow", [W]), ("XCloseDisplay", []),
                           ("XGetWindowAttributes", [W, ctypes.POINTER(Attributes)]),
                           ("XQueryTree", [W, ctypes.POINTER(W), ctypes.POINTER(W),
                                           ctypes.POINTER(p), ctypes.POINTER(ctypes.c_uint)]),
                           ("XGetInputFocus", [ctypes.POINTER(W), ctypes.POINTER(ctypes.c_int)])):
            getattr(x, name).argtypes = [p] + args
        x.XDefaultRootWindow.restype = W
        x.XCreateSimpleWindow.restype = W
        x.XSetErrorHandler(IGNORE_ERRORS)
        self.x = x
        self.display = wait_for(lambda: x.XOpenDisplay(os.environ["DISPLAY"].encode()),
                                what="a connection to the display")
        self.root = x.XDefaultRootWindow(self.display)
        self.made = []

    def close(self):
        # Children first: a window of ours may hold another by now.
        for window in reversed(self.made):
            self.x.XDestroyWindow(self.display, window)
        self.x.XCloseDisplay(self.display)

    def window(self, width, height, parent=None, klass=b"chromium", title=b"page", mapped=True):
        window = self.x.XCreateSimpleWindow(self.display, parent or self.root, 0, 0, width,
                                            height, 0, 0, 0xffffff)
        self.x.XSetClassHint(self.display, window, ctypes.byref(ClassHint(klass, klass.title())))
        self.x.XStoreName(self.display, window, title)
        if mapped:
            self.map(window)
        self.x.XSync(self.display, 0)
        self.made.append(window)
        return window

    def map(self, window):
        self.x.XMapWindow(self.display, window)
        self.x.XSync(self.display, 0)

    def parent(self, window):
        root, parent, children, count = W(), W(), ctypes.c_void_p(), ctypes.c_uint()
        self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count))
        return parent.value

    def state(self, window):
        """(parent, x, y, width, height, viewable)"""
        a = Attributes()
        self.x.XGetWindowAttributes(self.display, window, ctypes.byref(a))
        return (self.parent(window), a.x, a.y, a.width, a.height, a.map_state == 2)

    def focus(self):
        window, revert = W(), ctypes.c_int()
        self.x.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value


class Agent:
    """panel_agent.py as a client starts it, with the client's ends of its FIFOs."""

    def __init__(self, env=None):
        self.base = tempfile.mkdtemp(prefix="panel-agent-")
        self.folder = os.path.join(self.base, "agent-1")
        os.mkdir(self.folder)
        for name in ("to-agent", "from-agent"):
            os.mkfifo(os.path.join(self.folder, name))
        with open(AGENT) as f:
            script = f.read()
        self.process = subprocess.Popen([sys.executable, "-c", script, self.folder],
                                        env=env if env is not None else os.environ)
        # Read-write, as the client opens them: never waits for the agent.
        self.to = os.open(os.path.join(self.folder, "to-agent"), os.O_RDWR)
        self.back = os.open(os.path.join(self.folder, "from-agent"), os.O_RDWR)

    def first_line(self):
        line = b""
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([self.back], [], [], 10)
            if not ready:
                raise AssertionError("the agent said nothing")
            line += os.read(self.back, 1)
        return line.decode().strip()

    def go(self):
        # The client's one-way ends in place of the read-write ones.
        to = os.open(os.path.join(self.folder, "to-agent"), os.O_WRONLY)
        os.close(self.to)
        self.to = to
        os.write(self.to, b"go\n")

    def send(self, line):
        os.write(self.to, (line + "\n").encode())

    def close(self):
        for fd in (self.to, self.back):
            try:
                os.close(fd)
            except OSError:
                pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.base, ignore_errors=True)


@unittest.skipUnless(os.environ.get("DISPLAY") and os.path.exists("/usr/bin/Xvfb"),
                     "needs an X display (tools/with-display)")
class PanelAgentTest(unittest.TestCase):
    def setUp(self):
        self.x = Display()
        self.addCleanup(self.x.close)

    def started(self):
        agent = Agent()
        self.addCleanup(agent.close)
        self.assertEqual(agent.first_line(), "ready")
        agent.go()
        wait_for(lambda: not os.path.exists(agent.folder), what="the FIFOs' names removed")
        return agent

    def test_ends_with_its_clients_end_or_without_a_display(self):
        agent = self.started()
        os.close(agent.to)
        self.assertEqual(agent.process.wait(timeout=5), 0)

        env = dict(os.environ)
        env.pop("DISPLAY")
        lost = Agent(env)
        self.addCleanup(lost.close)
        self.assertEqual(lost.first_line(), "unable no X display (DISPLAY=)")
        os.close(lost.to)
        self.assertEqual(lost.process.wait(timeout=5), 1)
        self.assertFalse(os.path.exists(lost.folder))

    def test_a_grabbed_hot_key_is_told_whoever_has_the_keyboard(self):
        agent = self.started()
        agent.send("grab 7 12 %d" % ord("z"))  # Control + Alt (Mod1) + z
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "ctrl+alt+z"], check=True)
        self.assertEqual(agent.first_line(), "hotkey 7")
        agent.send("ungrab 7")
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "ctrl+alt+z"], check=True)
        ready, _, _ = select.select([agent.back], [], [], 1.0)
        self.assertFalse(ready, "nothing after the ungrab")

    def test_puts_each_panels_window_in_its_place_and_holds_the_others_out_of_sight(self):
        agent = self.started()
        top = self.x.window(600, 400, klass=b"wine")
        agent.send("hide-titled plover-panels-7")
        application = self.x.window(300, 300, title=b"plover-panels-7")
        agent.send("expect 1 200 100")
        agent.send("expect 2 250 120")
        # Chromium makes a window long after the client asked for it.
        time.sleep(0.3)
        second = self.x.window(250, 120)
        first = self.x.window(200, 100)
        # Until placed, a panel's window is mapped but nowhere to be seen.
        wait_for(lambda: self.x.parent(first) not in (self.x.root, 0), what="the window held")
        self.assertFalse(self.x.state(first)[5])

        cases = [
            ("shown", "place 1 1 %d 10 20 200 100" % top, first, (top, 10, 20, 200, 100, True)),
            ("moved and resized", "place 1 1 %d 30 40 150 80" % top, first,
             (top, 30, 40, 150, 80, True)),
            ("the other panel beside it", "place 2 1 %d 300 0 250 120" % top, second,
             (top, 300, 0, 250, 120, True)),
        ]
        for name, command, window, expected in cases:
            with self.subTest(name):
                agent.send(command)
                wait_for(lambda: self.x.state(window) == expected, what=name)

        agent.send("place 1 0 %d 30 40 150 80" % top)
        wait_for(lambda: self.x.parent(first) != top, what="the hidden panel's window held")
        self.assertFalse(self.x.state(first)[5])
        self.assertEqual(self.x.state(first)[3:5], (150, 80), "its page keeps its size")
        agent.send("place 1 1 %d 30 40 150 80" % top)
        wait_for(lambda: self.x.state(first) == (top, 30, 40, 150, 80, True), what="shown again")

        agent.send("focus 1")
        wait_for(lambda: self.x.focus() == first, what="the keyboard at the page")
        # A press anywhere else gives the keyboard back to whatever window
        # is under the pointer, as before the page took it.
        subprocess.run(["xdotool", "mousemove", "590", "390", "click", "1"], check=True)
        wait_for(lambda: self.x.focus() == POINTER_ROOT, what="the keyboard given back")

        # Two panels of one size: each gets the window made for it, in the
        # order they were asked for, though the second is mapped first.
        agent.send("expect 3 320 200")
        agent.send("expect 4 320 200")
        time.sleep(0.3)
        third = self.x.window(320, 200, mapped=False)
        fourth = self.x.window(320, 200)
        time.sleep(0.3)
        self.x.map(third)
        agent.send("place 3 1 %d 0 200 320 200" % top)
        agent.send("place 4 1 %d 320 200 320 200" % top)
        for window, expected in ((third, (top, 0, 200, 320, 200, True)),
                                 (fourth, (top, 320, 200, 320, 200, True))):
            wait_for(lambda: self.x.state(window) == expected, what="the panels of one size")

        for name, window in (("the application window", application),
                             ("a window nobody waits for", self.x.window(200, 100))):
            with self.subTest(name):
                wait_for(lambda: self.x.parent(window) not in (self.x.root, top),
                         what="%s held (the agent %s)" % (
                             name, "ended" if agent.process.poll() is not None else "runs"))
                self.assertFalse(self.x.state(window)[5])


if __name__ == "__main__":
    unittest.main()
