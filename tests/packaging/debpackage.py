"""What the package tests share: bounded commands, the system's tools, and the Debian package that
cpack makes from the built tree."""

import os
import shutil
import signal
import subprocess

SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def run(command, timeout=240, **kwargs):
    """Runs command to its end, capturing its output as text. The command gets a process group of
    its own, so that a timeout ends everything it started (apt's and dpkg's helpers too) before
    TimeoutExpired is raised."""
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          encoding="utf-8", errors="replace", process_group=0, **kwargs) as process:
        try:
            stdout, stderr = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate(timeout=30)
            raise
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


def tool(name):
    """The path of a system tool, also from the sbin folders, or None."""
    return shutil.which(name, path=SYSTEM_PATH)


def make_package(cpack, config, folder):
    """Makes the build's Debian package with cpack in folder; returns its path."""
    made = run([cpack, "-G", "DEB", "--config", config, "-B", folder], timeout=600)
    if made.returncode != 0:
        raise AssertionError(f"cpack failed:\n{made.stdout}\n{made.stderr}")
    debs = [f for f in os.listdir(folder) if f.endswith(".deb")]
    if len(debs) != 1:
        raise AssertionError(f"cpack made {debs}")
    return os.path.join(folder, debs[0])
