#!/usr/bin/env python3
"""Asks an X window to close the way a window manager's close button does: a WM_DELETE_WINDOW
message. Xvfb runs without a window manager, and xdotool can only destroy a window, which
leaves its program running with a dead window."""
import ctypes
import sys


class ClientMessage(ctypes.Structure):
  _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
              ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
              ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
  _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]  # XEvent's full size


def main():
  if len(sys.argv) != 2:
    sys.exit("usage: close_window.py WINDOW-ID")
  window = int(sys.argv[1], 0)
  x11 = ctypes.CDLL("libX11.so.6")
  x11.XOpenDisplay.restype = ctypes.c_void_p
  x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
  x11.XInternAtom.restype = ctypes.c_ulong
  x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
  x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
  x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
  x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

  display = x11.XOpenDisplay(None)
  if not display:
    sys.exit("close_window.py: cannot open the display")
  event = Event()
  event.xclient.type = 33  # ClientMessage
  event.xclient.window = window
  event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
  event.xclient.format = 32
  event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
  event.xclient.data[1] = 0  # CurrentTime
  ok = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
  x11.XSync(display, 0)
  x11.XCloseDisplay(display)
  if not ok:
    sys.exit("close_window.py: the message could not be sent")


if __name__ == "__main__":
  main()
