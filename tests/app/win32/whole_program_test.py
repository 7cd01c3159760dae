#!/usr/bin/python3
"""dovrane.exe, the Windows window, under Wine on a private Xvfb: real traps from net-snmp's snmptrap
on loopback, the menus, the shortcut keys, the Find and Save dialogs used with real key presses,
the window read back (and its filter box typed into, and its frame moved) through windowprobe.exe,
traps.log checked beside a copy of the program, what the window remembers checked across a
restart, the filter box's cue banner. Saves screenshots of the main window and the About box into --screenshots. Only loopback
traffic; every wait is bounded; only the processes started here are stopped, by PID."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
from xsession import free_udp_port, start_xvfb, stop, wait_until  # noqa: E402

DEADLINE = 30.0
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
        self.snmp_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MIBS": "", "MIBDIRS": "/dev/null",
                         "HOME": work, "SNMPCONFPATH": work, "SNMP_PERSISTENT_DIR": work}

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
        self.run([self.args.snmptrap, "-M", "/dev/null", "-m", "", "-r", "0", "-v", "1", "-c", "public",
                  f"127.0.0.1:{port}", VELMORA, "127.0.0.1", "6", "2", "", object_id, kind, value],
                 env=self.snmp_env)

    def screenshot(self, window, name):
        os.makedirs(self.args.screenshots, exist_ok=True)
        self.run(["import", "-window", window, os.path.join(self.args.screenshots, name)])

    def stop_all(self):
        for child in reversed(self.children):
            stop(child)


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
            assert state == f"Listening on UDP 0.0.0.0:{port}", state
            return dovrane, port
        stop(dovrane)
    raise AssertionError(f"no free port in {tries} tries")


def check_whole_program(session, args):
    program = os.path.join(session.work, "dovrane.exe")
    shutil.copy2(args.program, program)
    log_path = os.path.join(session.work, "traps.log")
    # The folder of the copy as the program sees it: Wine's drive Z: is the Unix root.
    windows_log_path = "Z:" + log_path.replace("/", "\\")
    session.forget_settings()
    session.start_xvfb()
    dovrane, port = start_listening(session, program)
    # The title names the port; traps the window had in front are not counted in it.
    title = f"Dovrane - UDP {port}"
    main_window = wait_until("the main window", lambda: session.window(title))
    listening = f"Listening on UDP 0.0.0.0:{port}"
    logging_to = f"{listening}; logging to {windows_log_path}"

    def status_is(expected):
        wait_until(f"the status {expected!r}", lambda: session.probe("status") == expected)

    def pane_shows(*bindings):
        return wait_until(f"the pane to show {bindings}", lambda: pane_match(session.probe("pane") or "", bindings))

    # Newest on top; the escape sequence is shown as pictures, never acted on.
    serial = "Serial: 66-69-72-73-74"
    third = "Message: third\u241b[2J"
    session.snmptrap(port, SERIAL, "s", "first")
    pane_shows(serial)
    session.snmptrap(port, MESSAGE, "s", "second")
    pane_shows("Message: second", serial)
    session.snmptrap(port, MESSAGE, "x", "74 68 69 72 64 1B 5B 32 4A")
    pane_shows(third, "Message: second", serial)
    status_is(f"{listening}\t3 traps shown")

    # File > Log to File: the traps shown before are not written, the next one is.
    assert (tick := session.probe("checked", "log")) == "0", f"logging is on from the start: {tick!r}"
    assert not os.path.exists(log_path), "logging is off, yet traps.log exists"
    session.keys(main_window, "alt+f", "Return")
    wait_until("the tick of Log to File", lambda: session.probe("checked", "log") == "1")
    status_is(f"{logging_to}\t3 traps shown")
    session.snmptrap(port, MESSAGE, "s", "logged")
    logged_entry = pane_shows("Message: logged", third, "Message: second", serial)
    logged = ["logged"]

    def log():
        with open(log_path, "rb") as file:
            return file.read()

    def log_holds(messages):
        records = b"".join(RECORD.replace(b"{}", re.escape(m.encode())) for m in messages)
        return os.path.exists(log_path) and re.fullmatch(records, log())

    record = wait_until("the record in traps.log", lambda: log_holds(logged))
    assert record.group(1).decode("cp1252") == logged_entry.group(1), "the record's time is not the entry's"
    assert session.window(title) == main_window, "the title counts traps the user had in front"

    # List > Copy: the text as the pane holds it, every line followed by CR LF. windowprobe reads
    # CF_TEXT inside Wine, so no conversion to or from the X clipboard is involved.
    session.keys(main_window, "alt+l", "Return")
    pane = session.probe("pane")
    expected = held_octets(pane.replace("\n", "\r\n") + "\r\n")
    assert b"third\x1b[2J\r\n" in expected, pane
    wait_until("the pane on the clipboard", lambda: session.clipboard() == expected)
    session.screenshot(main_window, "main-window.png")

    # Ctrl+S, Save Pane As: the octets Copy put as CF_TEXT, without its NUL. The name offered,
    # traps.txt, is replaced by a path in the work folder.
    saved = os.path.join(session.work, "pane.txt")
    session.keys(main_window, "ctrl+s")
    save_dialog = wait_until("the Save Pane As dialog", lambda: session.window("Save Pane As"))
    session.keys(save_dialog, "End", *["BackSpace"] * len("traps.txt"))
    session.type(save_dialog, "Z:" + saved.replace("/", "\\"))
    session.keys(save_dialog, "Return")
    wait_until("the saved pane", lambda: os.path.exists(saved) and open(saved, "rb").read() == expected)

    # Help > About: the lines of the real version resource. Traps are still received and shown
    # behind the modal box.
    session.keys(main_window, "alt+h", "a")
    about_lines = f"Dovrane\n{args.version}\n2014-01-24\n\n\u00a9 2014 Velmora Castrel Networks"
    wait_until("the About box's version lines", lambda: session.probe("about") == about_lines)
    about = wait_until("the About box", lambda: session.window("About"))
    session.snmptrap(port, MESSAGE, "s", "behind About")
    logged.append("behind About")
    pane_shows("Message: behind About", "Message: logged", third, "Message: second", serial)
    assert session.probe("about") == about_lines, "the About box closed by itself"
    session.screenshot("root", "about-box.png")
    session.keys(about, "Return")  # OK is the default button
    wait_until("the About box to close", lambda: session.probe("about") is None)

    # List > Clear: the pane is emptied; the count is of traps shown since the start.
    status_is(f"{logging_to}\t5 traps shown")
    session.keys(main_window, "alt+l", "Down", "Return")
    wait_until("the pane to be empty", lambda: session.probe("pane") == "")
    status_is(f"{logging_to}\t5 traps shown")
    wait_until("the records in traps.log", lambda: log_holds(logged))

    def send(*messages):
        for message in messages:
            session.snmptrap(port, MESSAGE, "s", message)
            logged.append(message)

    # The filter box, while empty, tells what it filters by, as the Qt window's does.
    assert session.probe("cue") == "sender, family, trap or value", session.probe("cue")
    # The filter shows the entries holding its text, whatever the case, also those that come while
    # it is set; the status counts them among all.
    send("alpha one", "beta", "alpha two")
    pane_shows("Message: alpha two", "Message: beta", "Message: alpha one")
    session.probe("filter", "ALPHA")
    pane_shows("Message: alpha two", "Message: alpha one")
    status_is(f"{logging_to}\tshowing 2 of 3\t8 traps shown")
    send("beta again", "alpha three")
    pane_shows("Message: alpha three", "Message: alpha two", "Message: alpha one")
    status_is(f"{logging_to}\tshowing 3 of 5\t10 traps shown")
    session.probe("filter")
    all_five = ("Message: alpha three", "Message: beta again", "Message: alpha two", "Message: beta",
                "Message: alpha one")
    pane_shows(*all_five)
    status_is(f"{logging_to}\t10 traps shown")
    # Tab goes from the pane to the filter box, where typing filters, and back (Ctrl+C below copies
    # the pane's selection, not the box's text).
    session.keys(main_window, "Tab")
    session.type(main_window, "again")
    status_is(f"{logging_to}\tshowing 1 of 5\t10 traps shown")
    session.probe("filter")
    status_is(f"{logging_to}\t10 traps shown")
    session.keys(main_window, "Tab")

    # Ctrl+F opens the Find dialog; Find Next selects the first match from the top, again the next
    # one, with Up the one before, and traps that arrive while the dialog is open move the
    # selection with its text. A text that is nowhere is reported. (Without a window manager the
    # keys go to the window that is active, so the dialog gets them until it is closed.)
    def selection_is(line, selected):
        wait_until(f"the selection of {selected!r} in {line!r}",
                   lambda: session.probe("selection") == f"{line}\t{selected}")

    session.keys(main_window, "ctrl+f")
    find = wait_until("the Find dialog", lambda: session.window("Find"))
    session.type(find, "zzz")
    session.keys(find, "Return")
    status_is('"zzz" not found')
    session.keys(find, *["BackSpace"] * 3)
    session.type(find, "ALPHA")
    session.keys(find, "Return")
    selection_is("\tMessage: alpha three", "alpha")
    session.keys(find, "Return")
    selection_is("\tMessage: alpha two", "alpha")
    send("alpha four")
    pane_shows("Message: alpha four", *all_five)
    selection_is("\tMessage: alpha two", "alpha")
    session.keys(find, "alt+u", "Return")
    selection_is("\tMessage: alpha three", "alpha")
    # Esc closes the dialog; F3 and Shift+F3 go on with its text, either way.
    session.keys(find, "Escape")
    wait_until("the Find dialog to close", lambda: session.window("Find") is None)
    session.keys(main_window, "F3")
    selection_is("\tMessage: alpha two", "alpha")
    session.keys(main_window, "shift+F3", "shift+F3")
    selection_is("\tMessage: alpha four", "alpha")
    # Ctrl+C copies the selection only.
    session.keys(main_window, "ctrl+c")
    wait_until("the selection on the clipboard", lambda: session.clipboard() == b"alpha")

    # Scrolled away from the top, the window tells of the traps that came above the view, until
    # the view is back at the top.
    place = "60 50 480 300"
    session.probe("place", *place.split())
    session.keys(main_window, "ctrl+End")
    send("alpha five")
    status_is(f"{logging_to}\t1 new trap above\t12 traps shown")
    session.keys(main_window, "ctrl+Home")
    status_is(f"{logging_to}\t12 traps shown")

    # While another program is in front, the title counts the traps that came; back in front (the
    # other program closed with Alt+F4), the window's title drops the count.
    notepad = session.start(["wine", "notepad"], "notepad")
    notepad_window = wait_until("Notepad in front", lambda: session.window(".*Notepad"))
    send("while away")
    wait_until("the count in the title", lambda: session.window(f"\\(1\\) {title}") == main_window)
    session.keys(notepad_window, "alt+F4")
    wait_until("the title without the count", lambda: session.window(title) == main_window)
    notepad.wait(timeout=DEADLINE)

    # File > Notify on New Traps and the window's place (where it was put above) are remembered;
    # logging is not.
    session.keys(main_window, "alt+f", "Down", "Return")
    wait_until("the tick of Notify on New Traps", lambda: session.probe("checked", "notify") == "1")

    # File > Exit ends the program normally, every record logged since the tick written.
    exit_program(session, dovrane, main_window)
    assert log_holds(logged), f"traps.log: {log()!r}"

    dovrane, port = start_listening(session, program)
    main_window = wait_until("the main window again", lambda: session.window(f"Dovrane - UDP {port}"))
    assert session.probe("place") == place, session.probe("place")
    assert session.probe("checked", "notify") == "1", "Notify on New Traps was not remembered"
    assert session.probe("checked", "log") == "0", "logging is on at the start"
    exit_program(session, dovrane, main_window)


def exit_program(session, dovrane, main_window):
    session.keys(main_window, "alt+f", "x")
    try:
        dovrane.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end after File > Exit")
    assert dovrane.returncode == 0, f"exit status {dovrane.returncode}"


def report_state(session):
    """What the window and the program showed, for a failed run."""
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="dovrane.exe")
    parser.add_argument("--probe", required=True, help="windowprobe.exe")
    parser.add_argument("--snmptrap", required=True)
    parser.add_argument("--version", required=True, help="the project's version, as the About box gives it")
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="dovrane-win32-")
    session = WineSession(args, work)
    try:
        check_whole_program(session, args)
        print("whole Windows program: passed")
        return 0
    except Exception:
        report_state(session)
        raise
    finally:
        session.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
