#!/usr/bin/python3
"""dovrane.exe --console under Wine against the Linux console: the same real traps from net-snmp's
snmptrap, and the junk around them, give the same output, as text and as JSON, but for the time of
arrival, which each system writes in its own regional format; both listen on IPv4 and IPv6
loopback; --version and bad command lines give the same output and exit status. Only loopback traffic; every wait is bounded; only the processes
started here are stopped, by PID."""

import argparse
import os
import re
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import snmptrap  # noqa: E402
from xsession import start_on_free_port, stop, wait_until  # noqa: E402

MARKER = "last-of-the-run"
MARKER6 = "over-ipv6"
TOTALS = b"dovrane: 5 traps shown, 0 lost, 4 ignored (2 not decodable, 1 not accepted, 1 of another enterprise)"

# snmptrap's version and community, then its arguments after the address. Uptimes are given, so
# that both programs see the same.
TRAPS = [
    ["-v", "1", "-c", "public", "1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "2", "12345",
     "1.3.6.1.4.1.8743.1.3.1.1", "s", "Velmora VX-200 \"quoted\""],
    # Unsigned types beyond 2^31, an address, an identifier, and octets that would act on a
    # terminal or are not ASCII.
    ["-v", "1", "-c", "public", "1.3.6.1.4.1.8743.2.1", "127.0.0.1", "6", "5", "3000000000",
     "1.3.6.1.4.1.8743.2.1.1", "c", "4294967295", "1.3.6.1.4.1.8743.2.1.2", "u", "3000000000",
     "1.3.6.1.4.1.8743.2.1.3", "t", "2147483648", "1.3.6.1.4.1.8743.2.1.4", "a", "10.1.2.3",
     "1.3.6.1.4.1.8743.2.1.5", "o", "1.3.6.1.2.1.1.3.0", "1.3.6.1.4.1.8743.2.1.6", "x", "74 68 1B 5B 32 4A 0D 0A E9 FF 09 00"],
    # Another maker's trap and a version-2c notification are counted as ignored.
    ["-v", "1", "-c", "public", "1.3.6.1.4.1.9999.1", "127.0.0.1", "6", "1", "1"],
    ["-v", "2c", "-c", "public", "1", "1.3.6.1.4.1.8743.1.3.0.1", "1.3.6.1.4.1.8743.1.3.1.0", "i", "5"],
    # A trap of the maker that the catalogue does not know.
    ["-v", "1", "-c", "public", "1.3.6.1.4.1.8743.9", "127.0.0.1", "6", "77", "0"],
    ["-v", "1", "-c", "public", "1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "1", "1.3.6.1.2.1.1.1.0", "s", MARKER],
]


def start(command, work, name):
    out = open(os.path.join(work, name + ".out"), "wb")
    err = open(os.path.join(work, name + ".err"), "wb")

    def on_port(port):
        return subprocess.Popen(command + ["--port", str(port)], stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    return start_on_free_port(on_port, name)


def read(work, name, stream="out"):
    with open(os.path.join(work, f"{name}.{stream}"), "rb") as f:
        return f.read()


def masked(output, json):
    """The output with each arrival time replaced: the systems format it differently."""
    if json:
        return re.sub(rb'"time":"[^"]*"', b'"time":"<time>"', output)
    return re.sub(rb"(?m)^[^\t\n]*\tTrap! ", b"<time>\tTrap! ", output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True, help="dovrane.exe, run with wine")
    parser.add_argument("--linux", required=True, help="the Linux dovrane")
    parser.add_argument("--snmptrap", required=True)
    args = parser.parse_args()
    if not os.access(args.linux, os.X_OK):
        sys.exit(f"the Linux dovrane is missing: {args.linux} (build the default preset first)")

    failures = 0
    for argv in (["--version"], ["--bogus"], ["--console", "--port", "0"], ["--console", "--port", "65536"],
                 ["--json"], ["--console", "--log-file"]):
        linux = subprocess.run([args.linux, *argv], capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
        windows = subprocess.run(["wine", args.windows, *argv], capture_output=True, timeout=60,
                                 stdin=subprocess.DEVNULL)
        got = [(p.returncode, p.stdout, p.stderr) for p in (linux, windows)]
        if got[0] != got[1]:
            failures += 1
            print(f"DIFFERENT for {argv}:\n  Linux:   {got[0]}\n  Windows: {got[1]}")
        else:
            print(f"same for {argv}: status {got[0][0]}")

    with tempfile.TemporaryDirectory(prefix="dovrane-console-") as work:
        for json in (False, True):
            mode = ["--json"] if json else []
            started = []
            try:
                listen = ["--listen", "127.0.0.1", "--listen", "::1"]
                linux, linux_port = start([args.linux, "--console", *mode, *listen], work, "linux")
                started.append(linux)
                windows, windows_port = start(["wine", args.windows, "--console", *mode, *listen], work, "windows")
                started.append(windows)
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as junk:
                    for port in (linux_port, windows_port):
                        junk.sendto(b"", ("127.0.0.1", port))
                        junk.sendto(b"\x30\x03\x02\x01", ("127.0.0.1", port))
                for pdu in TRAPS:
                    for port in (linux_port, windows_port):
                        snmptrap.send(port, pdu[4:], pdu[:4], program=args.snmptrap)
                for name in ("linux", "windows"):
                    wait_until(f"the last trap in the {name} console's output",
                               lambda: MARKER.encode() in read(work, name))
                # Then one over IPv6, once the others are shown, so that it comes last in both.
                for port in (linux_port, windows_port):
                    snmptrap.send(port, TRAPS[-1][4:-1] + [MARKER6], TRAPS[-1][:4], "udp6:[::1]", args.snmptrap)
                for name in ("linux", "windows"):
                    wait_until(f"the IPv6 trap in the {name} console's output",
                               lambda: MARKER6.encode() in read(work, name))
                # The last entry is whole once the line after the marker is written.
                for name in ("linux", "windows"):
                    wait_until(f"the end of the last entry of the {name} console",
                               lambda: read(work, name).endswith(b"\n" if json else b"\n\n"))
            finally:
                for child in started:
                    stop(child)
            got = {name: masked(read(work, name), json) for name in ("linux", "windows")}
            label = "JSON" if json else "text"
            if got["linux"] != got["windows"]:
                failures += 1
                print(f"DIFFERENT ({label}):\n--- Linux:\n{got['linux'].decode('latin-1')}"
                      f"--- Windows:\n{got['windows'].decode('latin-1')}")
            elif got["linux"].count(b"Trap!" if not json else b'"time"') != 5:
                failures += 1
                print(f"wrong number of traps shown ({label}):\n{got['linux'].decode('latin-1')}")
            else:
                print(f"same ({label}):\n{got['windows'].decode('latin-1')}")
            for name in ("linux", "windows"):
                print(f"{name} standard error:\n{read(work, name, 'err').decode('latin-1')}")
            # Only the Linux console ends on the signal that stops it here, with its totals: Wine
            # ends dovrane.exe outright.
            if TOTALS not in read(work, "linux", "err"):
                failures += 1
                print(f"Linux: no line {TOTALS!r}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
