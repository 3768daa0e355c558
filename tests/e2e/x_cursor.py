"""The cursor the X server shows now, read with the XFixes extension: what a
player sees under the pointer, whichever client set it."""

import ctypes
import ctypes.util
import os


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


_x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
_xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XFree.argtypes = [ctypes.c_void_p]
_xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
_xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]


def cursor_image():
    """(width, height, hot spot x, hot spot y, ARGB pixels) of the shown cursor."""
    display = _x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise RuntimeError("no X display")
    try:
        image = _xfixes.XFixesGetCursorImage(display)
        if not image:
            raise RuntimeError("XFixes told no cursor")
        shown = image.contents
        pixels = tuple(shown.pixels[i] & 0xFFFFFFFF for i in range(shown.width * shown.height))
        picture = (shown.width, shown.height, shown.xhot, shown.yhot, pixels)
        _x11.XFree(image)
        return picture
    finally:
        _x11.XCloseDisplay(display)
