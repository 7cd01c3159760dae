#!/usr/bin/python3
"""The real dovrane window under Xvfb, a copy of the program in a folder of each test's own: traps
from net-snmp's snmptrap on loopback, "Log to File" switched on through the menu with real key
presses, the pane read back through Copy and the X clipboard, traps.log checked, a word found
(Ctrl+F, Enter) and the pane filtered by typing, the program ended through File > Exit and by
signals. A close request for the main window, as a window manager sends it, is refused while the
About box or an error box is open and ends the program once they are closed. Without a display the
same program runs the console. Saves screenshots of the main window and the About box into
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
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import snmptrap  # noqa: E402
import unittestmain  # noqa: E402
from xsession import start_on_free_port, start_xvfb, stop, wait_until  # noqa: E402

DEADLINE = 30.0
ARGS = None
VELMORA_POWERFAIL = ["1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345"]
NAME = "1.3.6.1.4.1.8743.1.1.1.0"
# One entry as Copy gives it, with the value of its one binding in place of {}.
ENTRY = r"[^\r\n]+\tTrap! \t127\.0\.0\.1\tVelmora\tPowerfail\r\n\tUpTime: [^\r\n]+\r\n\t[^\r\n]+: {}\r\n\r\n"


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
        if not self.dpy:
            raise AssertionError(f"cannot open display {name}")

    def request_close(self, window):
        """Asks window to close as a window manager does for its close button (WM_DELETE_WINDOW)."""
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = self.xlib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.xlib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not self.xlib.XSendEvent(self.dpy, int(window), 0, 0, ctypes.byref(event)):
            raise AssertionError("XSendEvent failed")
        self.xlib.XSync(self.dpy, 0)

    def close(self):
        self.xlib.XCloseDisplay(self.dpy)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def window_title(port):
    return f"Dovrane - UDP {port}"


class WholeProgram(unittest.TestCase):
    """One Xvfb for every test; each test starts the program afresh in a work folder of its own."""

    @classmethod
    def setUpClass(cls):
        cls.display_env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
        cls.xvfb = start_xvfb(cls.display_env)
        cls.addClassCleanup(stop, cls.xvfb)
        cls.x = XDisplay(cls.display_env["DISPLAY"])
        cls.addClassCleanup(cls.x.close)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="dovrane-window-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.env = dict(self.display_env, HOME=self.work, XDG_RUNTIME_DIR=self.work)
        self.program = os.path.join(self.work, "dovrane")
        shutil.copy2(ARGS.dovrane, self.program)
        self.log_path = os.path.join(self.work, "traps.log")

    def start(self, *options, env=None):
        """Starts the program on a free port; returns it, its port, and its main window (focused)
        when there is a display."""
        def on_port(port):
            with open(os.path.join(self.work, "stderr.txt"), "ab") as err:
                return subprocess.Popen([self.program, "--port", str(port), *options], env=env or self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)

        dovrane, port = start_on_free_port(on_port, "the trap port")
        self.addCleanup(stop, dovrane)
        if "DISPLAY" not in (env or self.env):
            return dovrane, port, None
        window = wait_until("the main window", lambda: self.window(window_title(port)))
        self.run_tool("xdotool", "windowfocus", "--sync", window)
        return dovrane, port, window

    def run_tool(self, *argv, check=True):
        done = subprocess.run(list(argv), env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=DEADLINE, check=False)
        if check and done.returncode != 0:
            raise AssertionError(f"{argv[0]} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def window(self, title):
        found = self.run_tool("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()
        return found[0] if found else None

    def keys(self, *keys):
        self.run_tool("xdotool", "key", "--delay", "60", *keys)

    def type(self, text):
        self.run_tool("xdotool", "type", "--delay", "60", text)

    def pane(self):
        """The pane's text, through List > Copy and the X clipboard."""
        self.keys("alt+l", "Return")
        return self.run_tool("xclip", "-o", "-selection", "clipboard", check=False)

    def send(self, port, value, kind="s", name=NAME):
        snmptrap.send(port, VELMORA_POWERFAIL + [name, kind, value])

    def shown(self, value):
        """Waits until the pane shows an entry whose binding has this value; returns the pane."""
        return wait_until(f"the entry {value!r}", lambda: (lambda t: value in t and t)(self.pane()))

    def log(self):
        return read(self.log_path)

    def screenshot(self, window, name):
        os.makedirs(ARGS.shots, exist_ok=True)
        self.run_tool("import", "-window", window, os.path.join(ARGS.shots, name))

    def exits_with(self, dovrane, status):
        dovrane.wait(timeout=DEADLINE)
        self.assertEqual(dovrane.returncode, status)

    def still_runs(self, dovrane, port, window, value):
        """The program is still running with its window once a trap sent now is read back through
        Copy: whatever it was asked before has been handled by then."""
        self.run_tool("xdotool", "windowfocus", "--sync", window)
        self.send(port, value)
        self.shown(value)
        self.assertIsNone(dovrane.poll(), "the program ended")
        self.assertEqual(self.window(window_title(port)), window)

    def test_entries_are_shown_newest_first_and_logged_once_logging_is_on(self):
        _, port, _ = self.start()
        # Logging off: the entry is shown, nothing is logged.
        self.send(port, "first")
        self.shown("first")
        self.assertFalse(os.path.exists(self.log_path), "logging is off, yet traps.log exists")

        self.keys("alt+f", "Return")  # File > Log to File
        self.send(port, "second")
        wait_until("traps.log", lambda: os.path.exists(self.log_path) and b"second" in self.log())
        # "third" and an escape sequence that would clear a terminal, in a message (shown as text
        # whatever it holds): shown, never acted on, and logged with its ESC as \x1B.
        self.send(port, "74 68 69 72 64 1B 5B 32 4A", kind="x", name="1.3.6.1.4.1.8743.1.3.2.3")
        wait_until("the third record", lambda: b"third" in self.log())
        text = self.shown("third")
        values = (re.escape("third\x1b[2J"), "second", "first")
        self.assertTrue(re.fullmatch("".join(ENTRY.format(v) for v in values), text), repr(text))
        records = self.log().split(b"\r\n")
        self.assertEqual(len(records), 3, records)
        self.assertEqual(records[2], b"")
        for record, word in zip(records, (b"second", re.escape(b"third\\x1B[2J"))):
            self.assertTrue(re.fullmatch(rb'"[^"]+","Trap!","127\.0\.0\.1","Velmora","Powerfail","UpTime: [^"]+",'
                                         rb'"[^"]+: ' + word + rb'"', record), record)

    def test_find_selects_the_match_whatever_its_case_and_copy_copies_it(self):
        _, port, _ = self.start()
        for value in ("first", "second"):
            self.send(port, value)
        self.shown("first")
        self.keys("ctrl+f")
        self.type("SECOND")
        self.keys("Return")
        wait_until("the match copied", lambda: self.pane() == "second")

    def test_the_filter_shows_only_the_matching_entries_until_it_is_cleared(self):
        _, port, window = self.start()
        for value in ("first", "second"):
            self.send(port, value)
        text = wait_until("both entries", lambda: (lambda t: "first" in t and "second" in t and t)(self.pane()))
        self.keys("alt+i")
        self.type("first")
        wait_until("the filtered pane", lambda: re.fullmatch(ENTRY.format("first"), self.pane()))
        self.screenshot(window, "main-window-filtered.png")
        self.keys("ctrl+a", "BackSpace")
        wait_until("every entry again", lambda: self.pane() == text)
        self.screenshot(window, "main-window.png")

    def test_the_close_button_does_nothing_while_the_about_box_is_open(self):
        dovrane, port, window = self.start()
        self.keys("alt+h", "Return")  # Help > About
        about = wait_until("the About box", lambda: self.window("About"))
        self.screenshot(about, "about-box.png")
        # The request reaches the program before the key that closes the box.
        self.x.request_close(window)
        self.keys("Return")  # OK is the default button
        wait_until("the About box to close", lambda: self.window("About") is None)
        self.still_runs(dovrane, port, window, "after About")

    def test_file_exit_ends_the_program_with_status_0(self):
        dovrane, _, _ = self.start()
        self.keys("alt+f", "x")
        self.exits_with(dovrane, 0)

    # traps.log cannot be opened (it is a folder): an error box, and the close button of the main
    # window does nothing while it is open. Once the folder is gone the queued record is written,
    # and the close button ends the program.
    def test_an_error_box_holds_off_the_close_button_while_it_is_open(self):
        os.makedirs(self.log_path)
        dovrane, port, window = self.start("--log")
        self.send(port, "delayed")
        box = wait_until("the error box", lambda: self.window("Dovrane"))
        self.x.request_close(window)
        os.rmdir(self.log_path)
        wait_until("the queued record", lambda: os.path.isfile(self.log_path) and b"delayed" in self.log())
        self.run_tool("xdotool", "windowfocus", "--sync", box)
        self.keys("Return")
        wait_until("the error box to close", lambda: self.window("Dovrane") is None)
        self.still_runs(dovrane, port, window, "after the error box")
        self.x.request_close(window)
        self.exits_with(dovrane, 0)

    # The socket's draining thread, waiting for a datagram, is stopped, the program exits normally,
    # and the window's place is remembered as when it is closed.
    def test_sigterm_and_sighup_end_the_window_as_its_close_button_does(self):
        remembered = os.path.join(self.work, ".config", "dovrane", "window.conf")
        for stop_signal in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(stop_signal.name):
                if os.path.exists(remembered):
                    os.remove(remembered)
                dovrane, _, _ = self.start()
                dovrane.send_signal(stop_signal)
                self.exits_with(dovrane, 0)
                self.assertTrue(os.path.isfile(remembered), "the place is not remembered")

    def test_without_a_display_the_program_runs_the_console(self):
        out_path, err_path = os.path.join(self.work, "console.out"), os.path.join(self.work, "console.err")
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}

        def on_port(port):
            with open(out_path, "wb") as out, open(err_path, "wb") as err:
                return subprocess.Popen([self.program, "--port", str(port)], env=env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err)

        console, port = start_on_free_port(on_port, "the console's trap port")
        self.addCleanup(stop, console)
        self.send(port, "console")
        wait_until("the console entry", lambda: b"Powerfail" in read(out_path))
        self.assertIn(b"no display", read(err_path))
        console.send_signal(signal.SIGTERM)
        self.exits_with(console, 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dovrane", required=True)
    parser.add_argument("--shots", required=True)
    ARGS, rest = parser.parse_known_args()
    unittestmain.run([sys.argv[0], *rest])
