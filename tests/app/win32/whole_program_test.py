#!/usr/bin/python3
"""dovrane.exe, the Windows window, under Wine on a private Xvfb: real traps from net-snmp's snmptrap
on loopback, the menus, the shortcut keys, the Find and Save dialogs used with real key presses,
the window read back (and its filter box typed into, and its frame moved) through windowprobe.exe,
traps.log checked beside a copy of the program, what the window remembers checked across a
restart, the filter box's cue banner. Saves screenshots of the main window and the About box into
--screenshots. Only loopback traffic; every wait is bounded; only the processes started here are
stopped, by PID."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import snmptrap  # noqa: E402
import unittestmain  # noqa: E402
from xsession import free_udp_port, start_xvfb, stop, wait_until  # noqa: E402

DEADLINE = 30.0
ARGS = None
VELMORA = "1.3.6.1.4.1.8743.1.3"
SERIAL = VELMORA + ".1.1"   # shown as "Serial: " and hex pairs
MESSAGE = VELMORA + ".1.3"  # shown as "Message: " and the text

# The entry's first line is the arrival time in the system's regional format, then the columns.
ENTRY = (r"([^\t\n]*\d{1,4}[-./]\d{1,2}[-./]\d{1,4}[^\t\n]*\d{1,2}:\d\d:\d\d[^\t\n]*)"
         r"\tTrap! \t127\.0\.0\.1\tVelmora\tPowerfail\n\tUpTime: (?:\d+-)?\d\d:\d\d:\d\d\n\t{}\n")
RECORD = (rb'"([^"]+)","Trap!","127\.0\.0\.1","Velmora","Powerfail","UpTime: (?:\d+-)?\d\d:\d\d:\d\d",'
          rb'"Message: {}"\r\n')


def pane_match(pane, bindings):
    """The match of the whole pane against entries with these binding lines, newest first. Every
    entry ends in an empty line; the pane breaks only between lines, so no break follows the last."""
    return re.fullmatch("\n".join(ENTRY.replace("{}", re.escape(b)) for b in bindings), pane)


def held_octets(text):
    """The 8-bit text the pane holds behind what it shows: control pictures are the control octets."""
    octets = bytearray()
    for char in text:
        code = ord(char)
        if 0x2400 <= code < 0x2420:
            octets.append(code - 0x2400)
        elif code == 0x2421:
            octets.append(0x7F)
        else:
            octets += char.encode("cp1252")
    return bytes(octets)


class WineSession:
    """The Wine programs, Xvfb and the tools of one run, sharing a display and a work folder."""

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.children = []
        # WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES come from the caller (ctest's environment).
        self.env = dict(os.environ)

    def start_xvfb(self):
        self.children.append(start_xvfb(self.env))

    def start(self, argv, name):
        """Starts a program with its output in files of the work folder: a Wine program can leave
        background processes holding a pipe long after it has ended."""
        with open(self.output(name, "out"), "ab") as out, open(self.output(name, "err"), "ab") as err:
            child = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.children.append(child)
        return child

    def output(self, name, stream):
        return os.path.join(self.work, f"{name}.{stream}")

    def run(self, argv, env=None, check=True):
        """Runs a program to its end within the deadline; returns its exit status and output."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            child = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                status = child.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
                raise AssertionError(f"{argv[0]} {argv[1]} did not end within {DEADLINE} s")
            out.seek(0)
            err.seek(0)
            if check and status != 0:
                raise AssertionError(f"{' '.join(argv)} failed ({status}): {err.read().decode(errors='replace')}")
            return status, out.read()

    def probe(self, *what):
        """windowprobe's answer as text, or None when it has none (no window, no text, or none yet
        while the program starts). A run that failed otherwise (Wine starting a program on a loaded
        machine can) is tried again first."""
        for _ in range(3):
            status, out = self.run(["wine", self.args.probe, *what], check=False)
            if status in (0, 1):
                break
        return out.decode("utf-8") if status == 0 else None

    def clipboard(self):
        status, out = self.run(["wine", self.args.probe, "clipboard"], check=False)
        return out if status == 0 else None

    def window(self, title):
        _, out = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], check=False)
        found = out.split()
        return found[0].decode() if found else None

    def keys(self, window, *keys):
        """Presses keys in window as a user would: there is no window manager to give it the focus."""
        self.run(["xdotool", "windowfocus", "--sync", window])
        self.run(["xdotool", "key", "--delay", "60", *keys])

    def type(self, window, text):
        self.run(["xdotool", "windowfocus", "--sync", window])
        self.run(["xdotool", "type", "--delay", "60", text])

    def forget_settings(self):
        """Removes what an earlier run of the program remembered for the user (the prefix is shared)."""
        self.run(["wine", "reg", "delete", "HKCU\\Software\\Dovrane", "/f"], check=False)

    def snmptrap(self, port, object_id, kind, value):
        snmptrap.send(port, [VELMORA, "127.0.0.1", "6", "2", "", object_id, kind, value], program=self.args.snmptrap)

    def screenshot(self, window, name):
        os.makedirs(self.args.screenshots, exist_ok=True)
        self.run(["import", "-window", window, os.path.join(self.args.screenshots, name)])

    def stop_all(self):
        for child in reversed(self.children):
            stop(child)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def start_listening(session, program, tries=5):
    """Starts the window on a free port; another process may take the port first, and the status
    then says so: the program is stopped and started on another. Returns (process, port)."""
    for _ in range(tries):
        port = free_udp_port()
        dovrane = session.start(["wine", program, "--port", str(port)], "dovrane")

        def port_state():
            state = (session.probe("status") or "").split("\t")[0]
            return state if state.startswith(("Listening on UDP ", f"UDP 0.0.0.0:{port}:")) else None

        state = wait_until("the port state", port_state)
        if state.startswith("Listening"):
            if state != f"Listening on UDP 0.0.0.0:{port}":
                raise AssertionError(state)
            return dovrane, port
        stop(dovrane)
    raise AssertionError(f"no free port in {tries} tries")


class WholeProgram(unittest.TestCase):
    """One window program for every test, as Wine starts a program slowly; each test begins with
    an empty pane, no filter and logging off, and leaves them so."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="dovrane-win32-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.session = WineSession(ARGS, cls.work)
        cls.addClassCleanup(cls.session.stop_all)
        cls.program = os.path.join(cls.work, "dovrane.exe")
        shutil.copy2(ARGS.program, cls.program)
        cls.log_path = os.path.join(cls.work, "traps.log")
        # The folder of the copy as the program sees it: Wine's drive Z: is the Unix root.
        cls.windows_log_path = "Z:" + cls.log_path.replace("/", "\\")
        cls.session.forget_settings()
        cls.session.start_xvfb()
        cls.start_program()

    @classmethod
    def start_program(cls):
        cls.dovrane, cls.port = start_listening(cls.session, cls.program)
        # The title names the port; traps the window had in front are not counted in it.
        cls.title = f"Dovrane - UDP {cls.port}"
        cls.main_window = wait_until("the main window", lambda: cls.session.window(cls.title))
        cls.listening = f"Listening on UDP 0.0.0.0:{cls.port}"
        cls.logging_to = f"{cls.listening}; logging to {cls.windows_log_path}"

    def setUp(self):
        session = self.session
        if session.probe("about") is not None:
            session.keys(self.session.window("About"), "Return")
            wait_until("the About box to close", lambda: session.probe("about") is None)
        if session.window("Find"):
            session.keys(session.window("Find"), "Escape")
            wait_until("the Find dialog to close", lambda: session.window("Find") is None)
        session.probe("filter")
        # Cleared only when there is something to clear: a Clear still on its way when a test sends
        # its first trap would take that trap away too.
        if session.probe("pane") != "":
            self.keys("alt+l", "Down", "Return")  # List > Clear
            wait_until("the pane to be empty", lambda: session.probe("pane") == "")
        if session.probe("checked", "log") == "1":  # left on by a test that failed
            self.switch_logging(False)

    def run(self, result=None):
        """Runs the test, then tells the window's state when it failed."""
        told = len(result.failures) + len(result.errors) if result else 0
        outcome = super().run(result)
        if result and len(result.failures) + len(result.errors) > told:
            report_state(self.session)
        return outcome

    def keys(self, *keys):
        self.session.keys(self.main_window, *keys)

    def send(self, *messages, object_id=MESSAGE, kind="s"):
        for message in messages:
            self.session.snmptrap(self.port, object_id, kind, message)

    def status_is(self, expected):
        wait_until(f"the status {expected!r}", lambda: self.session.probe("status") == expected)

    def shown_count(self):
        """The count of traps shown since the start, from the status bar."""
        status = self.session.probe("status") or ""
        return int(re.search(r"(\d+) traps? shown", status).group(1))

    def status_with_count(self, *fields, count, heard=None):
        """The status bar's text: where traps are heard (and logged), the fields, and the count of
        traps shown."""
        return "\t".join([heard or self.listening, *fields, f"{count} trap{'' if count == 1 else 's'} shown"])

    def pane_shows(self, *bindings):
        return wait_until(f"the pane to show {bindings}",
                          lambda: pane_match(self.session.probe("pane") or "", bindings))

    def log(self):
        return read(self.log_path) if os.path.exists(self.log_path) else b""

    def log_holds(self, before, messages):
        """Whether the log is what it was, then a record for each message."""
        records = b"".join(RECORD.replace(b"{}", re.escape(m.encode())) for m in messages)
        log = self.log()
        return log.startswith(before) and re.fullmatch(records, log[len(before):])

    def switch_logging(self, on):
        self.keys("alt+f", "Return")  # File > Log to File
        wait_until("the tick of Log to File", lambda: self.session.probe("checked", "log") == ("1" if on else "0"))

    def exit_program(self):
        self.keys("alt+f", "x")
        try:
            self.dovrane.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end after File > Exit")
        self.assertEqual(self.dovrane.returncode, 0)

    def test_traps_are_shown_newest_first_with_controls_as_pictures(self):
        count = self.shown_count()
        self.send("first", object_id=SERIAL)
        self.pane_shows("Serial: 66-69-72-73-74")
        self.send("second")
        self.pane_shows("Message: second", "Serial: 66-69-72-73-74")
        # An escape sequence is shown as pictures, never acted on.
        self.send("74 68 69 72 64 1B 5B 32 4A", kind="x")
        self.pane_shows("Message: third\u241b[2J", "Message: second", "Serial: 66-69-72-73-74")
        self.status_is(self.status_with_count(count=count + 3))

    def test_log_to_file_writes_the_traps_shown_from_then_on(self):
        before = self.log()
        self.send("not logged")
        self.pane_shows("Message: not logged")
        self.assertEqual(self.log(), before, "logging is off, yet traps.log was written")
        self.switch_logging(True)
        self.addCleanup(self.switch_logging, False)
        count = self.shown_count()
        self.status_is(self.status_with_count(count=count, heard=self.logging_to))
        self.send("logged")
        logged_entry = self.pane_shows("Message: logged", "Message: not logged")
        record = wait_until("the record in traps.log", lambda: self.log_holds(before, ["logged"]))
        self.assertEqual(record.group(1).decode("cp1252"), logged_entry.group(1), "the record's time is not the entry's")
        self.assertEqual(self.session.window(self.title), self.main_window, "the title counts traps the user had in front")

    # List > Copy: the text as the pane holds it, every line followed by CR LF. windowprobe reads
    # CF_TEXT inside Wine, so no conversion to or from the X clipboard is involved.
    def test_copy_puts_the_pane_on_the_clipboard_with_crlf_line_ends(self):
        self.send("first")
        self.send("74 68 69 72 64 1B 5B 32 4A", kind="x")
        self.pane_shows("Message: third\u241b[2J", "Message: first")
        self.keys("alt+l", "Return")  # List > Copy
        pane = self.session.probe("pane")
        expected = held_octets(pane.replace("\n", "\r\n") + "\r\n")
        self.assertIn(b"third\x1b[2J\r\n", expected)
        wait_until("the pane on the clipboard", lambda: self.session.clipboard() == expected)
        self.session.screenshot(self.main_window, "main-window.png")

    # Ctrl+S, Save Pane As: the octets Copy puts as CF_TEXT, without its NUL. The name offered,
    # traps.txt, is replaced by a path in the work folder.
    def test_save_pane_as_writes_the_octets_copy_copies(self):
        self.send("saved")
        self.send("74 68 69 72 64 1B 5B 32 4A", kind="x")
        self.pane_shows("Message: third\u241b[2J", "Message: saved")
        pane = held_octets(self.session.probe("pane").replace("\n", "\r\n") + "\r\n")
        saved = os.path.join(self.work, "pane.txt")
        self.keys("ctrl+s")
        save_dialog = wait_until("the Save Pane As dialog", lambda: self.session.window("Save Pane As"))
        self.session.keys(save_dialog, "End", *["BackSpace"] * len("traps.txt"))
        self.session.type(save_dialog, "Z:" + saved.replace("/", "\\"))
        self.session.keys(save_dialog, "Return")
        wait_until("the saved pane", lambda: os.path.exists(saved) and read(saved) == pane)

    # Help > About: the lines of the real version resource. Traps are still received and shown
    # behind the modal box.
    def test_the_about_box_gives_the_version_while_traps_arrive_behind_it(self):
        self.keys("alt+h", "a")
        about_lines = f"Dovrane\n{ARGS.version}\n2014-01-24\n\n\u00a9 2014 Velmora Castrel Networks"
        wait_until("the About box's version lines", lambda: self.session.probe("about") == about_lines)
        about = wait_until("the About box", lambda: self.session.window("About"))
        self.send("behind About")
        self.pane_shows("Message: behind About")
        self.assertEqual(self.session.probe("about"), about_lines, "the About box closed by itself")
        self.session.screenshot("root", "about-box.png")
        self.session.keys(about, "Return")  # OK is the default button
        wait_until("the About box to close", lambda: self.session.probe("about") is None)

    # List > Clear empties the pane; the count is of traps shown since the start.
    def test_clear_empties_the_pane_and_keeps_the_count(self):
        self.send("cleared")
        self.pane_shows("Message: cleared")
        count = self.shown_count()
        self.keys("alt+l", "Down", "Return")
        wait_until("the pane to be empty", lambda: self.session.probe("pane") == "")
        self.status_is(self.status_with_count(count=count))

    # The filter shows the entries holding its text, whatever the case, also those that come while
    # it is set; the status counts them among all. While empty, the box tells what it filters by, as
    # the Qt window's does.
    def test_the_filter_shows_the_entries_holding_its_text_whatever_the_case(self):
        self.assertEqual(self.session.probe("cue"), "sender, family, trap or value")
        self.send("alpha one", "beta", "alpha two")
        self.pane_shows("Message: alpha two", "Message: beta", "Message: alpha one")
        count = self.shown_count()
        self.session.probe("filter", "ALPHA")
        self.pane_shows("Message: alpha two", "Message: alpha one")
        self.status_is(self.status_with_count("showing 2 of 3", count=count))
        self.send("beta again", "alpha three")
        self.pane_shows("Message: alpha three", "Message: alpha two", "Message: alpha one")
        self.status_is(self.status_with_count("showing 3 of 5", count=count + 2))
        self.session.probe("filter")
        self.pane_shows(*ALL_FIVE)
        self.status_is(self.status_with_count(count=count + 2))
        # Tab goes from the pane to the filter box, where typing filters, and back.
        self.keys("Tab")
        self.session.type(self.main_window, "again")
        self.status_is(self.status_with_count("showing 1 of 5", count=count + 2))
        self.session.probe("filter")
        self.status_is(self.status_with_count(count=count + 2))
        self.keys("Tab")

    # Ctrl+F opens the Find dialog; Find Next selects the first match from the top, again the next
    # one, with Up the one before, and traps that arrive while the dialog is open move the selection
    # with its text. A text that is nowhere is reported. (Without a window manager the keys go to
    # the window that is active, so the dialog gets them until it is closed.)
    def test_find_steps_through_the_matches_and_copy_takes_the_selection(self):
        def selection_is(line, selected):
            wait_until(f"the selection of {selected!r} in {line!r}",
                       lambda: self.session.probe("selection") == f"{line}\t{selected}")

        self.send("alpha one", "beta", "alpha two", "beta again", "alpha three")
        self.pane_shows(*ALL_FIVE)
        self.keys("ctrl+f")
        find = wait_until("the Find dialog", lambda: self.session.window("Find"))
        self.session.type(find, "zzz")
        self.session.keys(find, "Return")
        self.status_is('"zzz" not found')
        self.session.keys(find, *["BackSpace"] * 3)
        self.session.type(find, "ALPHA")
        self.session.keys(find, "Return")
        selection_is("\tMessage: alpha three", "alpha")
        self.session.keys(find, "Return")
        selection_is("\tMessage: alpha two", "alpha")
        self.send("alpha four")
        self.pane_shows("Message: alpha four", *ALL_FIVE)
        selection_is("\tMessage: alpha two", "alpha")
        self.session.keys(find, "alt+u", "Return")
        selection_is("\tMessage: alpha three", "alpha")
        # Esc closes the dialog; F3 and Shift+F3 go on with its text, either way.
        self.session.keys(find, "Escape")
        wait_until("the Find dialog to close", lambda: self.session.window("Find") is None)
        self.keys("F3")
        selection_is("\tMessage: alpha two", "alpha")
        self.keys("shift+F3", "shift+F3")
        selection_is("\tMessage: alpha four", "alpha")
        # Ctrl+C copies the selection only.
        self.keys("ctrl+c")
        wait_until("the selection on the clipboard", lambda: self.session.clipboard() == b"alpha")

    # Scrolled away from the top, the window tells of the traps that came above the view, until the
    # view is back at the top. The window is made small, and the pane longer than it.
    def test_scrolled_away_from_the_top_the_status_counts_the_traps_above(self):
        self.session.probe("place", "60", "50", "480", "300")
        self.send(*(f"filler {n}" for n in range(6)))
        self.pane_shows(*(f"Message: filler {n}" for n in reversed(range(6))))
        count = self.shown_count()
        self.keys("ctrl+End")
        self.send("above")
        self.status_is(self.status_with_count("1 new trap above", count=count + 1))
        self.keys("ctrl+Home")
        self.status_is(self.status_with_count(count=count + 1))

    # While another program is in front, the title counts the traps that came; back in front (the
    # other program closed with Alt+F4), the window's title drops the count.
    def test_while_another_program_is_in_front_the_title_counts_the_traps(self):
        notepad = self.session.start(["wine", "notepad"], "notepad")
        notepad_window = wait_until("Notepad in front", lambda: self.session.window(".*Notepad"))
        self.send("while away")
        wait_until("the count in the title", lambda: self.session.window(f"\\(1\\) {self.title}") == self.main_window)
        self.session.keys(notepad_window, "alt+F4")
        wait_until("the title without the count", lambda: self.session.window(self.title) == self.main_window)
        notepad.wait(timeout=DEADLINE)

    # File > Notify on New Traps and the window's place are remembered, logging is not; File > Exit
    # ends the program normally, every record logged written.
    def test_the_place_and_notify_are_remembered_across_a_restart_and_logging_is_not(self):
        place = "60 50 480 300"
        self.session.probe("place", *place.split())
        self.keys("alt+f", "Down", "Return")  # File > Notify on New Traps
        wait_until("the tick of Notify on New Traps", lambda: self.session.probe("checked", "notify") == "1")
        before = self.log()
        self.switch_logging(True)
        self.send("before the exit")
        self.pane_shows("Message: before the exit")
        self.exit_program()
        self.assertTrue(self.log_holds(before, ["before the exit"]), self.log())

        type(self).start_program()
        self.assertEqual(self.session.probe("place"), place)
        self.assertEqual(self.session.probe("checked", "notify"), "1", "Notify on New Traps was not remembered")
        self.assertEqual(self.session.probe("checked", "log"), "0", "logging is on at the start")
        self.keys("alt+f", "Down", "Return")
        wait_until("Notify on New Traps off again", lambda: self.session.probe("checked", "notify") == "0")


ALL_FIVE = ("Message: alpha three", "Message: beta again", "Message: alpha two", "Message: beta",
            "Message: alpha one")


def report_state(session):
    """What the window and the program showed, for a failed test."""
    for what in ("status", "pane", "selection", "checked log", "checked notify", "place", "about"):
        try:
            print(f"{what}: {ascii(session.probe(*what.split()))}")
        except AssertionError as error:
            print(f"{what}: {error}")
    try:
        session.screenshot("root", "failure.png")
    except (AssertionError, OSError) as error:
        print(f"no screenshot: {error}")
    for stream in ("out", "err"):
        if os.path.exists(session.output("dovrane", stream)):
            with open(session.output("dovrane", stream), "rb") as file:
                print(f"dovrane standard {stream}: {file.read()!r}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="dovrane.exe")
    parser.add_argument("--probe", required=True, help="windowprobe.exe")
    parser.add_argument("--snmptrap", required=True)
    parser.add_argument("--version", required=True, help="the project's version, as the About box gives it")
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots")
    ARGS, rest = parser.parse_known_args()
    unittestmain.run([sys.argv[0], *rest])
