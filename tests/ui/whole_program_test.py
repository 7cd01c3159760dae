#!/usr/bin/python3
"""The real dovrane window under Xvfb: traps from net-snmp's snmptrap on loopback, "Log to File"
switched on through the menu with real key presses, the pane read back through Copy and the X
clipboard, traps.log checked, the program ended through File > Exit. Saves screenshots of the main
window and the About box into --shots. Only loopback traffic; every wait is bounded; only the
processes started here are stopped, by PID."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from xsession import free_udp_port, start_xvfb, stop, udp_port_bound, wait_until  # noqa: E402

DEADLINE = 30.0


class Session:
    def __init__(self, work):
        self.work = work
        self.children = []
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
        for child in reversed(self.children):
            stop(child)

    def start_xvfb(self):
        self.children.append(start_xvfb(self.env))

    def window(self, title):
        found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()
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
        port = free_udp_port()
        dovrane = session.start([program, "--port", str(port)], stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(work, "stderr.txt"), "wb"))
        main_window = wait_until("the main window", lambda: session.window("Dovrane"))
        wait_until("the trap port", lambda: udp_port_bound(port))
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
        # "third" and an escape sequence that would clear a terminal: shown, never acted on.
        session.snmptrap(port, "1.3.6.1.4.1.8743.1.1.1.0", "x", "74 68 69 72 64 1B 5B 32 4A")
        wait_until("the third record", lambda: b"third" in open(log_path, "rb").read())

        text = wait_until("the third entry", lambda: (lambda t: "third" in t and t)(pane()))
        entry = r"[^\r\n]+\tTrap! \t127\.0\.0\.1\tVelmora\tPowerfail\r\n\tUpTime: [^\r\n]+\r\n\t[^\r\n]+: {}\r\n\r\n"
        values = (re.escape("third\x1b[2J"), "second", "first")
        assert re.fullmatch("".join(entry.format(v) for v in values), text), repr(text)
        records = open(log_path, "rb").read().split(b"\r\n")
        assert len(records) == 3 and records[2] == b"", records
        assert all(re.fullmatch(rb'"[^"]+","Trap!","127\.0\.0\.1","Velmora","Powerfail","UpTime: [^"]+",'
                                rb'"[^"]+: ' + word + rb'"', record)
                   for record, word in zip(records, (b"second", re.escape(b"third\x1b[2J")))), records

        os.makedirs(args.shots, exist_ok=True)
        session.screenshot(main_window, os.path.join(args.shots, "main-window.png"))

        session.keys("alt+h", "Return")  # Help > About
        about = wait_until("the About box", lambda: session.window("About"))
        session.screenshot(about, os.path.join(args.shots, "about-box.png"))
        session.keys("Return")  # OK is the default button
        wait_until("the About box to close", lambda: session.window("About") is None)

        session.run("xdotool", "windowfocus", "--sync", main_window)
        session.keys("alt+f", "Down", "Return")  # File > Exit
        dovrane.wait(timeout=DEADLINE)
        assert dovrane.returncode == 0, f"exit status {dovrane.returncode}"

        # Without a display the same program runs the console front end.
        console_port = free_udp_port()
        out_path, err_path = os.path.join(work, "console.out"), os.path.join(work, "console.err")
        env = {k: v for k, v in session.env.items() if k != "DISPLAY"}
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            console = session.start([program, "--port", str(console_port)], env=env, stdout=out, stderr=err)
        wait_until("the console's trap port", lambda: udp_port_bound(console_port))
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
