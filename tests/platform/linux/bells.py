#!/usr/bin/env python3
"""bells.py: prints "bell" and flushes for every bell rung on the X display, as XKB reports it."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]

XKB_USE_CORE_KBD = 0x0100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("bells: cannot open the display")
opcode, event_base, error_base, major, minor = (ctypes.c_int() for _ in range(5))
major.value, minor.value = 1, 0
if not x11.XkbQueryExtension(display, ctypes.byref(opcode), ctypes.byref(event_base),
                             ctypes.byref(error_base), ctypes.byref(major), ctypes.byref(minor)):
    sys.exit("bells: the display has no XKB")
x11.XkbSelectEvents(display, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
x11.XFlush(display)
print("ready", flush=True)
event = ctypes.create_string_buffer(192)
while True:
    x11.XNextEvent(display, event)
    kind = ctypes.c_int.from_buffer(event, 0).value
    # XkbAnyEvent: type, serial, send_event, display, time, then xkb_type.
    xkb_type = ctypes.c_int.from_buffer(event, 40).value
    if kind == event_base.value and xkb_type == XKB_BELL_NOTIFY:
        print("bell", flush=True)
