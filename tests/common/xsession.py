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
