#!/usr/bin/python3
"""The first traps the README and the manual page give a newcomer: the same snmptrap commands in
both, and, sent as written (to the port of a console started for the test) by net-snmp's own
snmptrap, each shows the trap the text promises."""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
from xsession import start_on_free_port, stop, wait_until  # noqa: E402

ARGS = None
DOCUMENTED_PORT = "10162"


def readme_commands(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.startswith("snmptrap -v 1 ")]


def manual_commands(path):
    commands = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("snmptrap \\-v 1 "):
                commands.append(line.strip().replace("\\-", "-").replace("\\(aq", "'"))
    return commands


class FirstTrap(unittest.TestCase):
    def test_the_documented_commands_show_the_promised_traps(self):
        commands = readme_commands(ARGS.readme)
        self.assertEqual(len(commands), 2, "a Velmora and a Castrel trap in the README")
        self.assertEqual(commands, manual_commands(ARGS.manual), "the same commands in the manual page")
        with tempfile.TemporaryDirectory() as work:
            env = {"PATH": "/usr/bin:/bin", "HOME": work, "LC_ALL": "C", "MIBS": "", "SNMPCONFPATH": work,
                   "SNMP_PERSISTENT_DIR": work}
            out_path = os.path.join(work, "out.txt")
            with open(out_path, "wb") as out, open(os.path.join(work, "err.txt"), "wb") as err:
                def start(port):
                    return subprocess.Popen([ARGS.dovrane, "--console", "--port", str(port), "--listen", "127.0.0.1"],
                                            env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
                console, port = start_on_free_port(start, "the console")
                try:
                    for command in commands:
                        argv = shlex.split(command.replace(f"127.0.0.1:{DOCUMENTED_PORT}", f"127.0.0.1:{port}"))
                        # Numeric output and no name lookups: nothing may leave the machine.
                        argv[1:1] = ["-M", "/dev/null", "-m", "", "-r", "0", "-On", "-Lo"]
                        subprocess.run(argv, env=env, check=True, timeout=30, capture_output=True)
                    wait_until("both traps", lambda: open(out_path, encoding="utf-8").read().count("\tTrap! \t") == 2)
                finally:
                    stop(console)
            shown = open(out_path, encoding="utf-8").read()
        self.assertRegex(shown, re.compile(r"\tVelmora\tPowerfail\n(\tUpTime: .*\n)?\tMessage: Mains lost\n"))
        self.assertRegex(shown, re.compile(r"\tCastrel\tPowerfail\n(\tUpTime: .*\n)?\tName: Castrel 7\n"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dovrane", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--manual", required=True)
    ARGS, rest = parser.parse_known_args()
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
    import unittestmain  # noqa: E402
    unittestmain.run([sys.argv[0], *rest])
