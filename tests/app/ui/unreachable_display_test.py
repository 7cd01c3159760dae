#!/usr/bin/python3
"""The real dovrane with a display set that cannot be reached (an X display nobody serves, as a
stale DISPLAY from an ended ssh session is; an X server's TCP port nobody listens on; a Wayland
socket that is not there): it says why in one line on standard error and runs the console, which
shows a trap from net-snmp's snmptrap and ends with status 0 on SIGTERM. Only loopback traffic;
every wait is bounded; only the processes started here are stopped, by PID."""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import snmptrap  # noqa: E402
import unittestmain  # noqa: E402
from xsession import start_on_free_port, stop, wait_until  # noqa: E402

DEADLINE = 30.0
DOVRANE = None


def unserved_x_display():
    """An X display number with no socket, abstract or in /tmp/.X11-unix, and no lock file."""
    with open("/proc/net/unix") as table:
        abstract = table.read()
    for number in range(600, 1000):
        if (not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock")
                and f"@/tmp/.X11-unix/X{number}\n" not in abstract):
            return f":{number}"
    raise AssertionError("no unserved X display number")


def unserved_tcp_x_display():
    """127.0.0.1 and a display number whose TCP port (6000 + number) nobody listens on."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return f"127.0.0.1:{port - 6000}"


class UnreachableDisplay(unittest.TestCase):
    def setUp(self):
        if not shutil.which("snmptrap"):
            self.skipTest("snmptrap is not installed")
        self.work = tempfile.mkdtemp(prefix="dovrane-display-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.program = os.path.join(self.work, "dovrane")
        shutil.copy2(DOVRANE, self.program)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.work, "LC_ALL": "C", "XDG_RUNTIME_DIR": self.work}

    def run_console(self, display_env, said):
        out_path, err_path = os.path.join(self.work, "out"), os.path.join(self.work, "err")
        env = dict(self.env, **display_env)

        def start(port):
            with open(out_path, "wb") as out, open(err_path, "wb") as err:
                return subprocess.Popen([self.program, "--port", str(port)], env=env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err)

        program, port = start_on_free_port(start, "the console's trap port")
        self.addCleanup(stop, program)
        snmptrap.send(port, ["1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345"])
        wait_until("the console entry", lambda: b"\tVelmora\tPowerfail\n" in open(out_path, "rb").read(), DEADLINE)
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=DEADLINE)
        self.assertEqual(program.returncode, 0)
        first_line = open(err_path, "rb").read().decode("utf-8").split("\n")[0]
        self.assertEqual(first_line, f"dovrane: {said}; running in the console")

    def test_each_unreachable_display_is_told_and_the_console_runs(self):
        x = unserved_x_display()
        tcp = unserved_tcp_x_display()
        missing = os.path.join(self.work, "wayland-9")
        cases = [
            ({"DISPLAY": x}, f"cannot open display {x} (no X server accepts the connection)"),
            ({"DISPLAY": tcp}, f"cannot open display {tcp} (no X server accepts the connection)"),
            ({"DISPLAY": x, "QT_QPA_PLATFORM": "xcb"},
             f"cannot open display {x} (no X server accepts the connection)"),
            ({"WAYLAND_DISPLAY": "wayland-9"},
             f"cannot open Wayland display wayland-9 (No such file or directory: {missing})"),
            ({"WAYLAND_DISPLAY": missing, "DISPLAY": x},
             f"cannot open Wayland display {missing} (No such file or directory: {missing}); "
             f"cannot open display {x} (no X server accepts the connection)"),
            ({}, "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)"),
        ]
        for display_env, said in cases:
            with self.subTest(display_env):
                self.run_console(display_env, said)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dovrane", required=True)
    args, rest = parser.parse_known_args()
    DOVRANE = args.dovrane
    unittestmain.run([sys.argv[0]] + rest)
