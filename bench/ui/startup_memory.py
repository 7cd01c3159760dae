#!/usr/bin/python3
"""Start-up time of the dovrane window and its resident memory, idle and after 10,000 traps.

Runs the real program under its own Xvfb. Start-up time is from starting the process to the X
server reporting the main window mapped (xev on the root window). Memory is VmRSS from /proc: once
the window is idle, and after 10,000 version-1 traps sent over loopback have all been shown and
logged (the pane keeps its 131,072-character limit). Traffic goes to 127.0.0.1 only, in paced
batches, and every wait is bounded. Not a test: it prints figures.
"""

import argparse
import ctypes
import os
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "common"))
from xsession import free_udp_port, start_xvfb, stop, udp_port_bound, wait_until  # noqa: E402

DEADLINE = 60.0


def ber(tag, content):
    n = len(content)
    if n < 0x80:
        length = bytes([n])
    else:
        octets = n.to_bytes((n.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(octets)]) + octets
    return bytes([tag]) + length + content


def integer(value):
    return ber(0x02, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def oid(dotted):
    arcs = [int(a) for a in dotted.split(".")]
    out = bytearray([40 * arcs[0] + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.insert(0, 0x80 | (arc & 0x7F))
            arc >>= 7
        out += bytes(chunk)
    return ber(0x06, bytes(out))


def v1_trap(number):
    binding = ber(0x30, oid("1.3.6.1.4.1.8743.1.1.1.0") + ber(0x04, f"Unit {number:05d}".encode()))
    pdu = (oid("1.3.6.1.4.1.8743.1.3") + ber(0x40, bytes([127, 0, 0, 1])) + integer(6) + integer(2) +
           ber(0x43, (123456).to_bytes(3, "big")) + ber(0x30, binding))
    return ber(0x30, integer(0) + ber(0x04, b"public") + ber(0xA4, pdu))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise SystemExit("no VmRSS")


class MapWatch:
    """Watches the root window of a display for child windows being mapped (Xlib through ctypes),
    selected before the program starts so that no map can be missed."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        for name in ("XSync", "XPending", "XNextEvent", "XConnectionNumber", "XCloseDisplay"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else
                                                                   [ctypes.c_void_p] if name == "XNextEvent" else [])
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open the X display")
        self.x11.XSelectInput(self.dpy, self.x11.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self.dpy, 0)

    def wait_for_map(self, timeout):
        """The monotonic time at which the next MapNotify arrived, or None after timeout seconds."""
        end = time.monotonic() + timeout
        event = (ctypes.c_long * 24)()
        fd = self.x11.XConnectionNumber(self.dpy)
        while time.monotonic() < end:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, event)
                if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == self.MAP_NOTIFY:
                    return time.monotonic()
            select.select([fd], [], [], 0.05)
        return None

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def time_to_window(program, port, env):
    """Seconds from starting the program to the X server mapping its main window, and the program."""
    watch = MapWatch(env["DISPLAY"])
    try:
        began = time.monotonic()
        dovrane = subprocess.Popen([program, "--port", str(port)], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        mapped = watch.wait_for_map(DEADLINE)
        return (None if mapped is None else mapped - began), dovrane
    finally:
        watch.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dovrane", required=True)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--traps", type=int, default=10000)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="dovrane-bench-")
    env = {"PATH": "/usr/bin:/bin", "HOME": work, "LC_ALL": "C", "XDG_RUNTIME_DIR": work}
    xvfb = start_xvfb(env)
    try:
        program = os.path.join(work, "dovrane")
        shutil.copy2(args.dovrane, program)

        times = []
        for _ in range(args.runs):
            mapped, dovrane = time_to_window(program, free_udp_port(), env)
            stop(dovrane)
            if mapped is None:
                raise SystemExit("the window was not mapped in time")
            times.append(mapped * 1000)
        print(f"start-up to the mapped main window over {args.runs} runs: median {statistics.median(times):.0f} ms, "
              f"min {min(times):.0f} ms, max {max(times):.0f} ms")

        port = free_udp_port()
        log_path = os.path.join(work, "traps.log")
        dovrane = subprocess.Popen([program, "--port", str(port), "--log"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        try:
            wait_until("the trap port", lambda: udp_port_bound(port), DEADLINE)
            time.sleep(3)  # a few idle cycles
            idle = rss_kib(dovrane.pid)

            def logged():
                try:
                    with open(log_path, "rb") as log:
                        return log.read().count(b"\n")
                except FileNotFoundError:
                    return 0

            sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            batch = 500
            began = time.monotonic()
            for first in range(0, args.traps, batch):
                for number in range(first, min(first + batch, args.traps)):
                    sender.sendto(v1_trap(number), ("127.0.0.1", port))
                wait_until("the program to keep up", lambda: logged() >= first, DEADLINE)
            wait_until("every trap logged", lambda: logged() >= args.traps, DEADLINE)
            took = time.monotonic() - began
            sender.close()
            busy = rss_kib(dovrane.pid)
            print(f"resident memory idle: {idle / 1024:.1f} MiB")
            print(f"resident memory after {logged()} traps shown and logged ({took:.1f} s): {busy / 1024:.1f} MiB")
        finally:
            stop(dovrane)
    finally:
        stop(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
