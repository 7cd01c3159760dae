#!/usr/bin/python3
"""Start-up time of the dovrane window and its resident memory, idle and after 10,000 traps.

Runs the real program under its own Xvfb. Start-up time is from starting the process to the X
server reporting the main window mapped (xev on the root window). Memory is VmRSS from /proc: once
the window is idle, and after 10,000 version-1 traps sent over loopback have all been shown and
logged (the pane keeps its 131,072-character limit). Traffic goes to 127.0.0.1 only, in paced
batches, and every wait is bounded. Not a test: it prints figures.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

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


def wait_until(what, condition, timeout=DEADLINE):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.02)
    raise SystemExit(f"timed out waiting for {what}")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def udp_port_bound(port):
    with open("/proc/net/udp") as table:
        return any(line.split()[1].endswith(f":{port:04X}") for line in table.readlines()[1:])


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise SystemExit("no VmRSS")


def stop(child):
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait(timeout=10)


def start_xvfb(env):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        env["DISPLAY"] = ":" + numbers.readline().strip()
    return xvfb


def time_to_window(program, port, env):
    """Seconds from starting the program to the X server mapping its main window."""
    watcher = subprocess.Popen(["xev", "-root", "-event", "substructure"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    try:
        time.sleep(0.3)  # let xev select its events before the program starts
        began = time.monotonic()
        dovrane = subprocess.Popen([program, "--port", str(port)], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        end = began + DEADLINE
        mapped = None
        os.set_blocking(watcher.stdout.fileno(), True)
        while mapped is None and time.monotonic() < end:
            line = watcher.stdout.readline()
            if not line:
                break
            if line.startswith(b"MapNotify"):
                mapped = time.monotonic() - began
        return mapped, dovrane
    finally:
        stop(watcher)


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
            wait_until("the trap port", lambda: udp_port_bound(port))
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
                wait_until("the program to keep up", lambda: logged() >= first)
            wait_until("every trap logged", lambda: logged() >= args.traps)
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
