#!/usr/bin/python3
"""The package installed for real: apt-get installs it, with everything it depends on from the
Debian registry, into a throw-away Debian 12 root (debootstrap's minbase); there an ordinary user's
dovrane listens on port 162 by the capability postinst gave it, shows a trap that net-snmp's
snmptrap sends to 127.0.0.1 and logs it in the user's state folder; apt-get purge then leaves
nothing of the package behind.

The finished root and the packages apt fetched are kept in the build folder (--cache), so only the
first run downloads them; each run works on a fresh copy of the root. Every command that works in
the root runs in a private mount namespace of its own, so the /proc, /dev and apt cache it mounts
there go away with it, even when the test is killed. Skips with the reason where this cannot run:
not root, a tool missing, no bookworm source in apt's configuration, the registry out of reach, or
port 162 taken."""

import argparse
import errno
import glob
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import snmptrap  # noqa: E402
import unittestmain  # noqa: E402
from debpackage import SYSTEM_PATH, make_package, run, tool

SUITE = "bookworm"
USER = "trapwatch"
PORT = 162
# A Velmora device's "Running" trap, as SNMPv1, and what the console and the log make of it.
TRAP = ["1.3.6.1.4.1.8743.1.3", "127.0.0.1", "6", "1", "0"]
ENTRY = "\tTrap! \t127.0.0.1\tVelmora\tRunning\n"
RECORD = '"Trap!","127.0.0.1","Velmora","Running"\r\n'
# Bounded waits for apt's downloads, so that a registry gone quiet fails the step instead of
# hanging it.
APT_OPTIONS = ["-q", "-o", "Acquire::http::Timeout=30", "-o", "Acquire::https::Timeout=30",
               "-o", "Acquire::Retries=3", "-o", "Dpkg::Use-Pty=0"]
# In the root's private mount namespace: the kernel's view of processes, the host's devices, and
# the kept .deb files as apt's archive cache; then the command, chrooted. exec keeps the PID.
IN_ROOT = r"""
root=$1 archives=$2
shift 2
mount -t proc proc "$root/proc" &&
  mount --bind /dev "$root/dev" &&
  mount --bind "$archives" "$root/var/cache/apt/archives" &&
  exec chroot "$root" "$@"
"""
ARGS = None
# When the test must be done, cleanup included, before CTest's TIMEOUT ends it from outside.
DEADLINE = None


def within(seconds):
    """A step's time bound, cut to what is left before the deadline."""
    return max(1.0, min(seconds, DEADLINE - time.monotonic()))


def apt_sources():
    """(URI, release, component) for each source of SUITE's packages that apt here reads."""
    listed = run(["apt-get", "indextargets", "--format", "$(REPO_URI) $(RELEASE) $(COMPONENT)",
                  "Identifier: Packages"], timeout=60)
    sources = []
    for line in listed.stdout.splitlines():
        uri, release, component = line.split()
        if release == SUITE or release.startswith((SUITE + "-", SUITE + "/")):
            sources.append((uri, release, component))
    return sources


def registry_unreachable(mirror):
    """Why the mirror cannot be reached (asked for SUITE's release file, briefly), or None."""
    request = urllib.request.Request(f"{mirror.rstrip('/')}/dists/{SUITE}/InRelease", method="HEAD")
    try:
        with urllib.request.urlopen(request, timeout=10):
            return None
    except OSError as error:
        return str(error)


def port_holder():
    """Why this machine's port 162 cannot be taken now, or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.bind(("0.0.0.0", PORT))
            return None
        except OSError as error:
            if error.errno == errno.EADDRINUSE:
                return f"something else holds UDP port {PORT}"
            raise


def mounts_under(folder):
    """The mount points in this mount namespace at or below folder."""
    prefix = folder.rstrip("/") + "/"
    with open("/proc/mounts") as f:
        points = [line.split()[1].replace("\\040", " ") for line in f]
    return [p for p in points if p == folder or p.startswith(prefix)]


def remove_tree(folder):
    """Removes folder, which must have nothing mounted in it: a bound /dev would go with it."""
    mounted = mounts_under(folder)
    if mounted:
        raise AssertionError(f"still mounted, so {folder} is kept: {mounted}")
    shutil.rmtree(folder, ignore_errors=True)


def replace_file(path, text, mode=0o644):
    """Writes a file in a root afresh: one that was a symlink is replaced, never written through
    (it could point at the host's own file)."""
    if os.path.lexists(path):
        os.unlink(path)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def timed(what, function, *arguments, **options):
    """function's result; how long it took goes to standard error, for the test's log."""
    start = time.monotonic()
    result = function(*arguments, **options)
    print(f"{what}: {time.monotonic() - start:.0f} s", file=sys.stderr, flush=True)
    return result


class Output:
    """What a child writes to one pipe, read as it comes, for waits on what it says."""

    def __init__(self, pipe):
        self.text = ""
        self.ended = False
        self.pipe = pipe
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self.read, args=(pipe,), daemon=True)
        self.reader.start()

    def close(self):
        """Once the child has ended: the rest of what it wrote, then the pipe closed."""
        self.reader.join(timeout=30)
        self.pipe.close()

    def read(self, pipe):
        for chunk in iter(lambda: pipe.read1(4096), b""):
            with self.changed:
                self.text += chunk.decode("latin-1")
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_for(self, found, timeout):
        """What has come so far, once found(it) holds, the pipe ended or timeout seconds passed."""
        with self.changed:
            self.changed.wait_for(lambda: found(self.text) or self.ended, timeout)
            return self.text


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("needs root: debootstrap, chroot and mounts")
        cls.tools = {}
        for name, package in (("debootstrap", "debootstrap"), ("unshare", "util-linux"), ("chroot", "coreutils"),
                              ("tar", "tar"), ("snmptrap", "snmp")):
            cls.tools[name] = tool(name)
            if not cls.tools[name]:
                raise unittest.SkipTest(f"{name} is missing (package {package})")
        cls.sources = apt_sources()
        mirrors = [uri for uri, release, _ in cls.sources if release == SUITE]
        if not mirrors:
            raise unittest.SkipTest(f"apt here has no source of Debian {SUITE}'s packages")
        cls.mirror = mirrors[0]
        why = registry_unreachable(cls.mirror)
        if why:
            raise unittest.SkipTest(f"the Debian registry is out of reach: {why}")
        why = port_holder()
        if why:
            raise unittest.SkipTest(why)

        cls.arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.archives = os.path.join(ARGS.cache, "archives")
        os.makedirs(os.path.join(cls.archives, "partial"), exist_ok=True)
        # Beside the cache, on the same filesystem: it must hold file capabilities and is large.
        cls.work = tempfile.mkdtemp(prefix="install-test-", dir=os.path.dirname(os.path.abspath(ARGS.cache)))
        cls.addClassCleanup(remove_tree, cls.work)
        cls.env = {"PATH": SYSTEM_PATH, "LC_ALL": "C.UTF-8", "HOME": "/root", "DEBIAN_FRONTEND": "noninteractive"}
        cls.env |= {k: v for k, v in os.environ.items() if k.lower() in ("http_proxy", "https_proxy", "no_proxy")}

        cls.deb = make_package(ARGS.cpack, ARGS.config, tempfile.mkdtemp(dir=cls.work))
        tarball = cls.cached_root()
        cls.root = os.path.join(cls.work, "root")
        os.mkdir(cls.root)
        unpacked = timed("fresh root from the cache", run, [cls.tools["tar"], "--extract", "--file", tarball,
                         "--numeric-owner", "--same-permissions", "--xattrs", "--xattrs-include=*",
                         "--directory", cls.root], within(600))
        if unpacked.returncode != 0:
            raise AssertionError(unpacked.stderr)
        cls.prepare(cls.root)
        shutil.copy(cls.deb, os.path.join(cls.root, "tmp"))

    @classmethod
    def cached_root(cls):
        """The tarball of a finished minbase root with apt's lists, made here when missing."""
        tarball = os.path.join(ARGS.cache, f"{SUITE}-minbase-{cls.arch}.tar")
        if os.path.exists(tarball):
            return tarball
        root = os.path.join(cls.work, "debootstrap")
        # Its own mount namespace, as for the commands in the root: debootstrap mounts there too.
        made = timed("debootstrap", run, [cls.tools["unshare"], "--mount", "--propagation", "private", "--",
                                          cls.tools["debootstrap"], "--variant=minbase", f"--arch={cls.arch}",
                                          SUITE, root, cls.mirror], within(900))
        if made.returncode != 0:
            raise AssertionError(f"debootstrap failed:\n{made.stdout[-4000:]}\n{made.stderr[-4000:]}")
        cls.prepare(root)
        updated = cls.in_root(root, "apt-get", *APT_OPTIONS, "update", timeout=300)
        if updated.returncode != 0:
            raise AssertionError(updated.stdout + updated.stderr)
        for deb in glob.glob(os.path.join(root, "var/cache/apt/archives/*.deb")):
            os.unlink(deb)
        # Whole or not at all: a run cut short leaves no half root for the next one.
        partial = f"{tarball}.{os.getpid()}"
        try:
            packed = run([cls.tools["tar"], "--create", "--file", partial, "--numeric-owner", "--xattrs",
                          "--xattrs-include=*", "--directory", root, "."], timeout=within(600))
            if packed.returncode != 0:
                raise AssertionError(packed.stderr)
            os.replace(partial, tarball)
        finally:
            if os.path.exists(partial):
                os.unlink(partial)
        remove_tree(root)
        return tarball

    @classmethod
    def prepare(cls, root):
        """Points the root's apt at the sources apt here uses, lets it resolve names as the host
        does, and keeps any service a package brings from starting."""
        lines = [f"deb {uri} {release} {component}\n" for uri, release, component in cls.sources]
        replace_file(os.path.join(root, "etc/apt/sources.list"), "".join(lines))
        with open("/etc/resolv.conf") as f:
            replace_file(os.path.join(root, "etc/resolv.conf"), f.read())
        replace_file(os.path.join(root, "usr/sbin/policy-rc.d"), "#!/bin/sh\nexit 101\n", 0o755)

    @classmethod
    def in_root_command(cls, root, *command):
        return [cls.tools["unshare"], "--mount", "--propagation", "private", "--",
                "/bin/sh", "-c", IN_ROOT, "sh", root, cls.archives, *command]

    @classmethod
    def in_root(cls, root, *command, timeout=120):
        return run(cls.in_root_command(root, *command), timeout=within(timeout), env=cls.env)

    def root_command(self, *command, timeout=120):
        result = self.in_root(self.root, *command, timeout=timeout)
        self.assertEqual(result.returncode, 0, f"{command}:\n{result.stdout[-4000:]}\n{result.stderr[-4000:]}")
        return result.stdout

    def apt_get(self, *arguments, timeout):
        return timed(f"apt-get {arguments[0]}", self.root_command, "apt-get", *APT_OPTIONS, *arguments,
                     timeout=timeout)

    def test_installs_with_its_dependencies_serves_a_user_on_port_162_and_purges_cleanly(self):
        version = ARGS.version
        self.apt_get("update", timeout=300)
        self.apt_get("install", "-y", "/tmp/" + os.path.basename(self.deb), timeout=900)
        # The kept packages stay those the registry still offers, not every version ever fetched.
        self.apt_get("autoclean", timeout=120)
        self.assertEqual(self.root_command("dpkg-query", "-W", "-f", "${db:Status-Status} ${Version}", "dovrane"),
                         f"installed {version}")
        self.assertIn("cap_net_bind_service=ep", self.root_command("getcap", "/usr/bin/dovrane"))
        files = [p for p in self.root_command("dpkg", "-L", "dovrane").splitlines() if p != "/."]
        self.assertIn("/usr/bin/dovrane", files)

        self.root_command("useradd", "--create-home", "--shell", "/bin/sh", USER)
        with open(os.path.join(self.root, "etc/passwd")) as f:
            uid, home = next((int(e[2]), e[5]) for e in (line.split(":") for line in f) if e[0] == USER)
        self.run_as_user_and_send_a_trap(uid)

        log = os.path.join(self.root, home.lstrip("/"), ".local/state/dovrane/traps.log")
        self.assertTrue(os.path.isfile(log), "no traps.log in the user's state folder")
        self.assertEqual(os.stat(log).st_uid, uid)
        with open(log, encoding="latin-1", newline="") as f:
            self.assertIn(RECORD, f.read())
        self.assertFalse(os.path.lexists(os.path.join(self.root, "usr/bin/traps.log")))

        self.apt_get("purge", "-y", "dovrane", timeout=300)
        status = self.in_root(self.root, "dpkg-query", "-W", "-f", "${db:Status-Status}", "dovrane")
        self.assertIn(status.stdout, ("", "not-installed"), status.stderr)
        self.assertFalse(os.path.lexists(os.path.join(self.root, "usr/bin/dovrane")))
        self.assertEqual(glob.glob(os.path.join(self.root, "var/lib/dpkg/info/dovrane.*")), [])
        # What the package listed may stay only where another package holds it too (/usr/bin...).
        present = 'for p; do if [ -e "$p" ] || [ -h "$p" ]; then echo "$p"; fi; done'
        remaining = self.root_command("/bin/sh", "-c", present, "sh", *files).splitlines()
        owned = set()
        if remaining:
            held = self.in_root(self.root, "dpkg-query", "-S", *remaining)
            owned = {line.split(": ", 1)[1] for line in held.stdout.splitlines() if ": " in line}
        self.assertEqual(sorted(set(remaining) - owned), [])
        self.assertEqual(mounts_under(self.work), [])

    def run_as_user_and_send_a_trap(self, uid):
        """dovrane --console --log --port 162 as the user, a trap to it, SIGTERM by its PID."""
        why = port_holder()
        if why:
            self.skipTest(why)
        # setpriv execs the program itself, so the PID started here is dovrane's.
        command = self.in_root_command(self.root, "setpriv", f"--reuid={USER}", f"--regid={USER}",
                                       "--init-groups", "--reset-env", "--",
                                       "/usr/bin/dovrane", "--console", "--log", "--port", str(PORT))
        program = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=self.env, process_group=0)
        out, err = Output(program.stdout), Output(program.stderr)
        try:
            # A port it cannot bind is reported, then retried: that report ends the wait too.
            said = err.wait_for(lambda t: "listening on UDP" in t or "retrying" in t, 60)
            self.assertIn(f"dovrane: listening on UDP 0.0.0.0:{PORT}\n", said)

            with open(f"/proc/{program.pid}/cmdline", "rb") as f:
                self.assertEqual(f.read().split(b"\0")[0], b"/usr/bin/dovrane")
            with open(f"/proc/{program.pid}/status") as f:
                status = dict(line.rstrip("\n").split(":\t", 1) for line in f)
            self.assertEqual(status["Uid"].split(), [str(uid)] * 4)
            # Only the right to bind low ports, from the file's capability.
            self.assertEqual(int(status["CapEff"], 16), 1 << 10)

            snmptrap.send(PORT, TRAP, program=self.tools["snmptrap"])
            self.assertIn(ENTRY, out.wait_for(lambda t: ENTRY in t, 60), err.text)

            os.kill(program.pid, signal.SIGTERM)
            self.assertEqual(program.wait(timeout=60), 0, err.text)
        finally:
            if program.poll() is None:
                os.kill(program.pid, signal.SIGKILL)
                program.wait(timeout=60)
            out.close()
            err.close()


def main():
    global ARGS, DEADLINE
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--version", required=True, help="the project's VERSION")
    parser.add_argument("--cache", required=True, help="the folder that keeps the Debian root and packages")
    parser.add_argument("--time-limit", type=float, required=True, help="CTest's TIMEOUT for the test, in seconds")
    ARGS, rest = parser.parse_known_args()
    DEADLINE = time.monotonic() + ARGS.time_limit - 120
    unittestmain.run([sys.argv[0], *rest])


if __name__ == "__main__":
    main()
