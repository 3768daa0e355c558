# The X agent that puts Chromium's windows into the panels of a client under
# Wine (see PanelAgentScript.h): started as "python3 -c <this> <folder>",
# with the FIFOs "to-agent" and "from-agent" in <folder>.
import ctypes, os, select, shutil, signal, sys, time
folder = sys.argv[1]
def give_up(*_):
    shutil.rmtree(folder, ignore_errors=True)
    os._exit(1)
signal.signal(signal.SIGALRM, give_up)
signal.alarm(int(os.environ.get("PANEL_AGENT_PATIENCE", "30")))
fin = os.open(folder + "/to-agent", os.O_RDONLY)
fout = os.open(folder + "/from-agent", os.O_WRONLY)
def say(text):
    try:
        os.write(fout, (text + "\n").encode())
    except OSError:
        pass
why = None
try:
    X = ctypes.CDLL("libX11.so.6")
except OSError as e:
    why = "no libX11: %s" % e
if why is None:
    X.XOpenDisplay.restype = ctypes.c_void_p
    X.XOpenDisplay.argtypes = [ctypes.c_char_p]
    display = X.XOpenDisplay(os.environ.get("DISPLAY", "").encode()) if os.environ.get("DISPLAY") else None
    if not display:
        why = "no X display (DISPLAY=%s)" % os.environ.get("DISPLAY", "")
say("unable " + why if why else "ready")
line = b""
while b"\n" not in line:
    chunk = os.read(fin, 64)
    if not chunk:
        break
    line += chunk
shutil.rmtree(folder, ignore_errors=True)
signal.alarm(0)
if why or line.split(b"\n")[0] != b"go":
    sys.exit(1)
pending = line.split(b"\n", 1)[1]

W = ctypes.c_ulong
P = ctypes.c_void_p
class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", P), ("root", W), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", W), ("backing_pixel", W),
                ("save_under", ctypes.c_int), ("colormap", W), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", P)]
class ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_void_p), ("res_class", ctypes.c_void_p)]
for name, args in (("XDefaultRootWindow", []), ("XConnectionNumber", []), ("XPending", []),
                   ("XQueryTree", [W, ctypes.POINTER(W), ctypes.POINTER(W), ctypes.POINTER(P), ctypes.POINTER(ctypes.c_uint)]),
                   ("XGetWindowAttributes", [W, ctypes.POINTER(Attributes)]),
                   ("XGetClassHint", [W, ctypes.POINTER(ClassHint)]),
                   ("XFetchName", [W, ctypes.POINTER(ctypes.c_char_p)]),
                   ("XReparentWindow", [W, W, ctypes.c_int, ctypes.c_int]),
                   ("XMoveResizeWindow", [W, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]),
                   ("XRaiseWindow", [W]), ("XSelectInput", [W, ctypes.c_long]),
                   ("XAddToSaveSet", [W]),
                   ("XKeysymToKeycode", [W]),
                   ("XGrabKey", [ctypes.c_int, ctypes.c_uint, W, ctypes.c_int, ctypes.c_int, ctypes.c_int]),
                   ("XUngrabKey", [ctypes.c_int, ctypes.c_uint, W]),
                   ("XSetInputFocus", [W, ctypes.c_int, W]),
                   ("XGetInputFocus", [ctypes.POINTER(W), ctypes.POINTER(ctypes.c_int)]),
                   ("XQueryPointer", [W, ctypes.POINTER(W), ctypes.POINTER(W)] + [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]),
                   ("XTranslateCoordinates", [W, W, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(W)]),
                   ("XCreateSimpleWindow", [W, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, W, W]),
                   ("XNextEvent", [P]), ("XSync", [ctypes.c_int]), ("XFlush", [])):
    getattr(X, name).argtypes = [P] + args
X.XDefaultRootWindow.restype = W
X.XCreateSimpleWindow.restype = W
X.XFree.argtypes = [P]
ERROR = ctypes.CFUNCTYPE(ctypes.c_int, P, P)
ignore_errors = ERROR(lambda d, e: 0)  # a window Chromium destroyed meanwhile
X.XSetErrorHandler(ignore_errors)
root = X.XDefaultRootWindow(display)
# Out of sight: a window of ours that is never mapped.
hold = X.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
SUBSTRUCTURE, STRUCTURE, FOCUS_CHANGE = 1 << 19, 1 << 17, 1 << 21
X.XSelectInput(display, root, SUBSTRUCTURE)

def attributes(w):
    a = Attributes()
    return a if X.XGetWindowAttributes(display, w, ctypes.byref(a)) else None
def parent_of(w):
    r, p, c, n = W(), W(), P(), ctypes.c_uint()
    if not X.XQueryTree(display, w, ctypes.byref(r), ctypes.byref(p), ctypes.byref(c), ctypes.byref(n)):
        return None
    if c.value:
        X.XFree(c)
    return p.value
def top_levels():
    r, p, c, n = W(), W(), P(), ctypes.c_uint()
    if not X.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(c), ctypes.byref(n)):
        return []
    found = [ctypes.cast(c, ctypes.POINTER(W))[i] for i in range(n.value)]
    if c.value:
        X.XFree(c)
    return found
def is_chromium(w):
    hint = ClassHint()
    if not X.XGetClassHint(display, w, ctypes.byref(hint)):
        return False
    text = b""
    for field in (hint.res_name, hint.res_class):
        if field:
            text += ctypes.string_at(field).lower()
            X.XFree(field)
    return b"chrom" in text
def title_of(w):
    name = ctypes.c_char_p()
    if not X.XFetchName(display, w, ctypes.byref(name)) or not name.value:
        return b""
    text = name.value
    return text

class Panel:
    def __init__(self, width, height):
        self.window = 0
        self.size = (width, height)
        self.since = time.monotonic()
        self.place = (0, 0, 0, width, height)  # parent (0: held), x, y, width, height
panels = {}
titles = []
claimed = set()
known = set(top_levels())  # windows made before the agent: none of ours
unclaimed = {}  # Chromium's windows of no panel -> when first seen
asked = False  # whether any panel has asked for a window yet
focused = None
pressed = False

def take_new_windows():
    # Window ids of one X client grow: in id order, Chromium's new windows
    # come in the order it made them, which is the order it was asked for
    # them, whether mapped yet or not.
    waiting = sorted((k for k, p in panels.items() if not p.window), key=lambda k: panels[k].since)
    now = time.monotonic()
    for w in sorted(top_levels()):
        if w in claimed or w == hold or w in known:
            continue
        a = attributes(w)
        if not a or a.override_redirect or not is_chromium(w):
            continue
        if titles and any(t in title_of(w) for t in titles):
            claim(w)
            continue
        if not asked:
            claim(w)  # made before any panel's: the application window
            continue
        key = next((k for k in waiting if panels[k].size == (a.width, a.height)), None)
        first_seen = unclaimed.setdefault(w, now)
        if key is None and waiting and now - first_seen > 0.5:
            # Chromium made it at a size of its own (a panel not yet laid
            # out, or bigger than the screen): the order tells.
            key = waiting[0]
        if key is not None:
            waiting.remove(key)
            panels[key].window = w
            claim(w)
        elif not waiting and a.map_state != 0 and now - first_seen > 1:
            claim(w)  # a window of a page's own, shown as pictures

def claim(w):
    claimed.add(w)
    # Should the agent end first, the window goes back to the root rather
    # than with the agent's window that holds it.
    X.XAddToSaveSet(display, w)
    X.XSelectInput(display, w, STRUCTURE | FOCUS_CHANGE)
    X.XReparentWindow(display, w, hold, 0, 0)

def settle():
    for panel in panels.values():
        if not panel.window:
            continue
        parent, x, y, width, height = panel.place
        a = attributes(panel.window)
        if not a:
            panel.window = 0
            continue
        target = parent or hold
        if parent_of(panel.window) != target:
            X.XReparentWindow(display, panel.window, target, x if parent else 0, y if parent else 0)
            X.XRaiseWindow(display, panel.window)
        if width <= 0 or height <= 0:
            continue
        if parent and (a.x, a.y) != (x, y) or (a.width, a.height) != (width, height):
            X.XMoveResizeWindow(display, panel.window, x if parent else 0, y if parent else 0, width, height)

# Chromium holds button presses on its own window and Wine on its own: the
# agent learns of a press anywhere from XInput 2's raw events on the root,
# or where the display has no XInput 2, from the pointer's buttons polled.
raw_presses = None
try:
    Xi = ctypes.CDLL("libXi.so.6")
    class EventMask(ctypes.Structure):
        _fields_ = [("deviceid", ctypes.c_int), ("mask_len", ctypes.c_int),
                    ("mask", ctypes.POINTER(ctypes.c_ubyte))]
    opcode, first_event, first_error = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    X.XQueryExtension.argtypes = [P, ctypes.c_char_p] + [ctypes.POINTER(ctypes.c_int)] * 3
    major, minor = ctypes.c_int(2), ctypes.c_int(0)
    if (X.XQueryExtension(display, b"XInputExtension", ctypes.byref(opcode), ctypes.byref(first_event), ctypes.byref(first_error))
            and Xi.XIQueryVersion(ctypes.c_void_p(display), ctypes.byref(major), ctypes.byref(minor)) == 0):
        RAW_BUTTON_PRESS = 15
        bits = (ctypes.c_ubyte * 4)()
        bits[RAW_BUTTON_PRESS >> 3] |= 1 << (RAW_BUTTON_PRESS & 7)
        ALL_MASTER_DEVICES = 1
        Xi.XISelectEvents(ctypes.c_void_p(display), W(root), ctypes.byref(EventMask(ALL_MASTER_DEVICES, 4, bits)), 1)
        raw_presses = opcode.value
except OSError:
    pass
class Cookie(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", W), ("send_event", ctypes.c_int),
                ("display", P), ("extension", ctypes.c_int), ("evtype", ctypes.c_int)]
GENERIC_EVENT = 35
press_seen = False

def press_began():
    """Whether a button went down since the last look: XInput 2's raw
    presses where the server has them, else the pointer's buttons polled."""
    global pressed, press_seen
    if raw_presses is not None:
        began, press_seen = press_seen, False
        return began
    r, c, rx, ry, wx, wy, mask = W(), W(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
    X.XQueryPointer(display, root, ctypes.byref(r), ctypes.byref(c), ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
    down = bool(mask.value & (0x100 | 0x200 | 0x400))
    began = down and not pressed
    pressed = down
    return began

def pointer_inside(window):
    r, c, rx, ry, x, y, mask = W(), W(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
    X.XQueryPointer(display, window, ctypes.byref(r), ctypes.byref(c), ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(x), ctypes.byref(y), ctypes.byref(mask))
    a = attributes(window)
    return bool(a) and 0 <= x.value < a.width and 0 <= y.value < a.height

def watch_focus():
    global focused, press_seen
    if focused is None:
        press_seen = False
        return
    panel = panels.get(focused)
    if not panel:
        focused = None
        return
    # The press that asked for the keyboard lands in the page itself; only a
    # press elsewhere takes it away, back to the window under the pointer
    # (Wine's, as before).
    if press_began() and not pointer_inside(panel.window):
        X.XSetInputFocus(display, 1, 1, 0)
        focused = None
        return
    now, wr = W(), ctypes.c_int()
    X.XGetInputFocus(display, ctypes.byref(now), ctypes.byref(wr))
    if now.value != panel.window:
        # Wine gives its top-level window the focus again whenever one of
        # its windows inside takes the Win32 focus: the page keeps it, unless
        # the focus went to another window.
        if now.value == panel.place[0]:
            X.XSetInputFocus(display, panel.window, 2, 0)
        else:
            focused = None

# The program's hot keys, grabbed on the root: id -> (keycode, modifiers).
# Each is grabbed with and without Caps Lock and Num Lock, which X counts
# as modifiers and Windows does not.
hot_keys = {}
LOCKS = (0, 2, 0x10, 2 | 0x10)
KEY_PRESS = 2
class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", W), ("send_event", ctypes.c_int),
                ("display", P), ("window", W), ("root", W), ("subwindow", W), ("time", W),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("keycode", ctypes.c_uint)]

def grab(ident, modifiers, keysym):
    ungrab(ident)
    keycode = X.XKeysymToKeycode(display, keysym)
    if not keycode:
        return
    for lock in LOCKS:
        X.XGrabKey(display, keycode, modifiers | lock, root, 0, 1, 1)
    hot_keys[ident] = (keycode, modifiers)

def ungrab(ident):
    if ident in hot_keys:
        keycode, modifiers = hot_keys.pop(ident)
        for lock in LOCKS:
            X.XUngrabKey(display, keycode, modifiers | lock, root)

def key_pressed(event):
    key = KeyEvent.from_buffer(event)
    for ident, (keycode, modifiers) in hot_keys.items():
        if key.keycode == keycode and (key.state & ~(2 | 0x10) & 0xff) == modifiers:
            say("hotkey %d" % ident)

def run(command):
    global focused, asked
    words = command.split()
    if not words:
        return
    verb, args = words[0], words[1:]
    try:
        if verb == "expect":
            panels[int(args[0])] = Panel(int(args[1]), int(args[2]))
            asked = True
        elif verb == "hide-titled":
            titles.append(" ".join(args).encode())
        elif verb == "place":
            panel = panels.get(int(args[0]))
            if panel:
                shown, parent, x, y, width, height = (int(v) for v in args[1:7])
                panel.place = (parent if shown else 0, x, y, width, height)
        elif verb == "focus":
            panel = panels.get(int(args[0]))
            if panel and panel.window and panel.place[0]:
                X.XSetInputFocus(display, panel.window, 2, 0)
                focused = int(args[0])
        elif verb == "grab":
            grab(int(args[0]), int(args[1]), int(args[2]))
        elif verb == "ungrab":
            ungrab(int(args[0]))
        elif verb == "forget":
            panel = panels.pop(int(args[0]), None)
            if panel and panel.window:
                X.XReparentWindow(display, panel.window, hold, 0, 0)
    except (IndexError, ValueError):
        sys.stderr.write("panel agent: bad command %r\n" % command)

xfd = X.XConnectionNumber(display)
event = ctypes.create_string_buffer(256)
while True:
    lines = pending.split(b"\n")
    pending = lines.pop()
    for command in lines:
        run(command.decode("utf-8", "replace"))
    take_new_windows()
    settle()
    watch_focus()
    X.XFlush(display)
    busy = ((focused is not None and raw_presses is None) or any(not p.window for p in panels.values())
            or any(w not in claimed for w in unclaimed))
    ready, _, _ = select.select([fin, xfd], [], [], 0.05 if busy else 1.0)
    if fin in ready:
        chunk = os.read(fin, 4096)
        if not chunk:
            break
        pending += chunk
    while X.XPending(display):
        X.XNextEvent(display, event)
        cookie = Cookie.from_buffer(event)
        if cookie.type == GENERIC_EVENT and cookie.extension == raw_presses:
            press_seen = True
        elif cookie.type == KEY_PRESS:
            key_pressed(event)
