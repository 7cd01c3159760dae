"""What the scripts that run the real dovrane program share: a private Xvfb display, free loopback
ports, bounded waits, and stopping only the processes a script started."""

import os
import signal
import socket
import subprocess
import time


def wait_until(what, condition, timeout=30.0):
    """Polls condition until it gives a true value, which is returned; fails after timeout seconds."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def udp_port_bound(port):
    """Whether some local UDP socket is bound to port (from /proc/net/udp)."""
    with open("/proc/net/udp") as table:
        return any(line.split()[1].endswith(f":{port:04X}") for line in table.readlines()[1:])


def _udp_socket_inodes(port):
    """The inodes of the local UDP sockets bound to port, of either family."""
    inodes = set()
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        try:
            with open(table) as lines:
                rows = lines.readlines()[1:]
        except FileNotFoundError:
            continue
        inodes.update(row.split()[9] for row in rows if row.split()[1].endswith(f":{port:04X}"))
    return inodes


def _socket_inodes_of(pid):
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if target.startswith("socket:["):
                inodes.add(target[len("socket:["):-1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return inodes


def start_on_free_port(start, what, timeout=30.0, tries=10):
    """Starts a program that listens on a UDP port: start(port) starts it and returns its process.
    Another process can take a port between its being found free and the program binding it; the
    program is then stopped and started again on another. Returns (process, port) once the
    program itself holds the port."""
    for _ in range(tries):
        port = free_udp_port()
        child = start(port)

        def holder():
            held = _udp_socket_inodes(port)
            if not held:
                return None
            return "child" if held & _socket_inodes_of(child.pid) else "another"

        if wait_until(what, holder, timeout) == "child":
            return child, port
        stop(child)
    raise AssertionError(f"no free port for {what} in {tries} tries")


def start_xvfb(env):
    """Starts Xvfb on a display number it picks itself, sets env["DISPLAY"], returns the process."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=(write_end,), env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        stop(xvfb)
        raise AssertionError("Xvfb did not start")
    env["DISPLAY"] = f":{display}"
    return xvfb


def stop(child):
    """Ends one child process started by the script: SIGTERM, then SIGKILL after 10 s."""
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait(timeout=10)
