#!/usr/bin/python3
"""The real dovrane window under Xvfb: traps from net-snmp's snmptrap on loopback, "Log to File"
switched on through the menu with real key presses, the pane read back through Copy and the X
clipboard, traps.log checked, a word found (Ctrl+F, Enter) and the pane filtered by typing, the
program ended through File > Exit. A close request for the main
window, as a window manager sends it, is refused while the About box or an error box is open and
ends the program once they are closed. Saves screenshots of the main window and the About box into
--shots. Only loopback traffic; every wait is bounded; only the processes started here are stopped,
by PID."""

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
from xsession import start_on_free_port, start_xvfb, stop, wait_until  # noqa: E402

DEADLINE = 30.0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XDisplay:
    """A connection of the script's own to the X server: it sends what a window manager would, and
    while it is open the server does not reset between one program and the next."""

    def __init__(self, name):
        self.xlib = xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(XEvent)]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = xlib.XOpenDisplay(name.encode())
        assert self.dpy, f"cannot open display {name}"

    def request_close(self, window):
        """Asks window to close as a window manager does for its close button (WM_DELETE_WINDOW)."""
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = self.xlib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.xlib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        assert self.xlib.XSendEvent(self.dpy, int(window), 0, 0, ctypes.byref(event)), "XSendEvent failed"
        self.xlib.XSync(self.dpy, 0)

    def close(self):
        self.xlib.XCloseDisplay(self.dpy)


class Session:
    def __init__(self, work):
        self.work = work
        self.children = []
        self.x = None
        self.env = {"PATH": "/usr/bin:/bin", "HOME": work, "LC_ALL": "C", "MIBS": "", "MIBDIRS": "/dev/null",
                    "SNMPCONFPATH": work, "SNMP_PERSISTENT_DIR": work, "XDG_RUNTIME_DIR": work}

    def start(self, argv, env=None, **kw):
        child = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, **kw)
        self.children.append(child)
        return child

    def run(self, *argv, check=True):
        done = subprocess.run(list(argv), env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=DEADLINE, check=False)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv[0]} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def stop_all(self):
        if self.x:
            self.x.close()
        for child in reversed(self.children):
            stop(child)

    def start_xvfb(self):
        self.children.append(start_xvfb(self.env))
        self.x = XDisplay(self.env["DISPLAY"])

    def windows(self, title):
        return self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()

    def window(self, title):
        found = self.windows(title)
        return found[0] if found else None

    def keys(self, *keys):
        self.run("xdotool", "key", "--delay", "60", *keys)

    def snmptrap(self, port, *bindings):
        self.run("snmptrap", "-M", "/dev/null", "-m", "", "-r", "0", "-v", "1", "-c", "public",
                 f"127.0.0.1:{port}", "1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345", *bindings)

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", check=False)

    def screenshot(self, window, path):
        self.run("import", "-window", window, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dovrane", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="dovrane-window-")
    session = Session(work)
    try:
        program = os.path.join(work, "dovrane")
        shutil.copy2(args.dovrane, program)
        log_path = os.path.join(work, "traps.log")
        session.start_xvfb()
        dovrane, port = start_on_free_port(
            lambda p: session.start([program, "--port", str(p)], stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(work, "stderr.txt"), "wb")), "the trap port")
        title = f"Dovrane - UDP {port}"
        main_window = wait_until("the main window", lambda: session.window(title))
        session.run("xdotool", "windowfocus", "--sync", main_window)

        # Logging off: the entry is shown (seen through Copy), nothing is logged.
        session.snmptrap(port, "1.3.6.1.4.1.8743.1.1.1.0", "s", "first")

        def pane():
            session.keys("alt+l", "Return")  # List > Copy
            return session.clipboard()

        wait_until("the first entry", lambda: "first" in pane())
        assert not os.path.exists(log_path), "logging is off, yet traps.log exists"

        session.keys("alt+f", "Return")  # File > Log to File
        session.snmptrap(port, "1.3.6.1.4.1.8743.1.1.1.0", "s", "second")
        wait_until("traps.log", lambda: os.path.exists(log_path) and b"second" in open(log_path, "rb").read())
        # "third" and an escape sequence that would clear a terminal, in a message (shown as text
        # whatever it holds): shown, never acted on, and logged with its ESC as \x1B.
        session.snmptrap(port, "1.3.6.1.4.1.8743.1.3.2.3", "x", "74 68 69 72 64 1B 5B 32 4A")
        wait_until("the third record", lambda: b"third" in open(log_path, "rb").read())

        text = wait_until("the third entry", lambda: (lambda t: "third" in t and t)(pane()))
        entry = r"[^\r\n]+\tTrap! \t127\.0\.0\.1\tVelmora\tPowerfail\r\n\tUpTime: [^\r\n]+\r\n\t[^\r\n]+: {}\r\n\r\n"
        values = (re.escape("third\x1b[2J"), "second", "first")
        assert re.fullmatch("".join(entry.format(v) for v in values), text), repr(text)
        records = open(log_path, "rb").read().split(b"\r\n")
        assert len(records) == 3 and records[2] == b"", records
        assert all(re.fullmatch(rb'"[^"]+","Trap!","127\.0\.0\.1","Velmora","Powerfail","UpTime: [^"]+",'
                                rb'"[^"]+: ' + word + rb'"', record)
                   for record, word in zip(records, (b"second", re.escape(b"third\\x1B[2J")))), records

        # Ctrl+F, a word in capitals, Enter: the match is selected, and Copy copies the selection.
        session.keys("ctrl+f")
        session.run("xdotool", "type", "--delay", "60", "SECOND")
        session.keys("Return")
        wait_until("the match copied", lambda: pane() == "second")
        session.keys("Escape")
        # A filter typed into its box (Alt+I): only the matching entry is shown, and copied.
        session.keys("alt+i")
        session.run("xdotool", "type", "--delay", "60", "first")
        wait_until("the filtered pane", lambda: re.fullmatch(entry.format("first"), pane()))
        os.makedirs(args.shots, exist_ok=True)
        session.screenshot(main_window, os.path.join(args.shots, "main-window-filtered.png"))
        session.keys("ctrl+a", "BackSpace")
        wait_until("every entry again", lambda: pane() == text)
        session.screenshot(main_window, os.path.join(args.shots, "main-window.png"))

        session.keys("alt+h", "Return")  # Help > About
        about = wait_until("the About box", lambda: session.window("About"))
        session.screenshot(about, os.path.join(args.shots, "about-box.png"))
        # The main window's close button does nothing while the modal box is open; the request
        # reaches the program before the key that closes the box.
        session.x.request_close(main_window)
        session.keys("Return")  # OK is the default button
        wait_until("the About box to close", lambda: session.window("About") is None)
        assert session.window(title) == main_window and dovrane.poll() is None, "closed behind the About box"

        session.run("xdotool", "windowfocus", "--sync", main_window)
        session.keys("alt+f", "x")  # File > Exit
        dovrane.wait(timeout=DEADLINE)
        assert dovrane.returncode == 0, f"exit status {dovrane.returncode}"

        # traps.log cannot be opened (it is a folder): an error box, and the close button of the
        # main window does nothing while it is open. Once the folder is gone the queued record is
        # written, and the close button ends the program.
        failing = os.path.join(work, "failing")
        failing_log = os.path.join(failing, "traps.log")
        os.makedirs(failing_log)
        shutil.copy2(args.dovrane, os.path.join(failing, "dovrane"))
        dovrane, failing_port = start_on_free_port(
            lambda p: session.start([os.path.join(failing, "dovrane"), "--port", str(p), "--log"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), "the trap port")
        main_window = wait_until("the main window", lambda: session.window(f"Dovrane - UDP {failing_port}"))
        session.snmptrap(failing_port, "1.3.6.1.4.1.8743.1.1.1.0", "s", "delayed")
        box = wait_until("the error box", lambda: session.window("Dovrane"))
        session.x.request_close(main_window)
        os.rmdir(failing_log)
        wait_until("the queued record", lambda: os.path.isfile(failing_log) and b"delayed" in open(failing_log, "rb").read())
        session.run("xdotool", "windowfocus", "--sync", box)
        session.keys("Return")
        wait_until("the error box to close", lambda: session.window("Dovrane") is None)
        assert dovrane.poll() is None, "closed behind the error box"
        session.x.request_close(main_window)
        dovrane.wait(timeout=DEADLINE)
        assert dovrane.returncode == 0, f"exit status after the close button {dovrane.returncode}"

        # SIGTERM, and SIGHUP as the session goes, end the window as its close button does: the
        # socket's draining thread, waiting for a datagram, is stopped, the program exits
        # normally, and the window's place is remembered as when it is closed.
        remembered = os.path.join(work, ".config", "dovrane", "window.conf")
        for stop_signal in (signal.SIGTERM, signal.SIGHUP):
            if os.path.exists(remembered):
                os.remove(remembered)
            dovrane, signal_port = start_on_free_port(
                lambda p: session.start([program, "--port", str(p)], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL), "the trap port")
            wait_until("the main window", lambda: session.window(f"Dovrane - UDP {signal_port}"))
            dovrane.send_signal(stop_signal)
            dovrane.wait(timeout=DEADLINE)
            assert dovrane.returncode == 0, f"exit status after {stop_signal.name} {dovrane.returncode}"
            assert os.path.isfile(remembered), f"place not remembered after {stop_signal.name}"

        # Without a display the same program runs the console front end.
        out_path, err_path = os.path.join(work, "console.out"), os.path.join(work, "console.err")
        env = {k: v for k, v in session.env.items() if k != "DISPLAY"}

        def start_console(p):
            with open(out_path, "wb") as out, open(err_path, "wb") as err:
                return session.start([program, "--port", str(p)], env=env, stdout=out, stderr=err)

        console, console_port = start_on_free_port(start_console, "the console's trap port")
        session.snmptrap(console_port, "1.3.6.1.4.1.8743.1.1.1.0", "s", "console")
        wait_until("the console entry", lambda: b"Powerfail" in open(out_path, "rb").read())
        assert b"no display" in open(err_path, "rb").read(), open(err_path, "rb").read()
        console.send_signal(signal.SIGTERM)
        console.wait(timeout=DEADLINE)
        assert console.returncode == 0, f"console exit status {console.returncode}"
        print("whole program: 1 passed, 0 failed")
        return 0
    finally:
        session.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
