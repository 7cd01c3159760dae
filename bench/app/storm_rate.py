#!/usr/bin/env python3
"""What the console shows of trap storms when it runs unprivileged with Debian's default receive
buffer limit, beside net-snmp's snmptrapd given the same traffic.

Cases (every count and rate can be changed on the command line):
  - a burst of 10,000 traps within 0.2 s;
  - 20,000 traps/s for 10 s;
  - 100,000 traps/s for 10 s, with and without --log;
  - after each console run, snmptrapd at the same rate and count;
  - 100,000 datagrams/s of junk for 5 s with 1,000 traps among them, under --show-ignored;
  - the window storm (build/bench/ui/ui_window_storm) at 20,000 traps/s for 10 s, where built, and
    the same with a filter typed in halfway through (--storm-filter).

net.core.rmem_max is set to 212992 for the run and put back on every way out, so that neither
receiver can get a larger socket buffer than a stock Debian system allows an unprivileged program.
As root, each receiver runs as nobody (setpriv) from its own temporary folder; a program not run as
root runs as the user starting it. The traps are copies of one SNMPv1 trap captured from snmptrap,
numbered by bench/app/trap_flood (the C++ sender, built with the trap_flood target), sent to
127.0.0.1 only. After the flood each receiver runs until its output has stopped growing, then gets
SIGTERM by its PID. Shown entries are counted by "\\tTrap! \\t" on the console's standard output,
logged records by CR LF in traps.log, snmptrapd's traps by its one line per trap. "lost" is the
count the console prints at exit; where it printed none (and for snmptrapd), sent minus shown,
marked *. "kdrop" is the kernel's drop count for the receiver's socket (ss), read before SIGTERM.

Needs root for the sysctl and setpriv, snmptrap, and snmptrapd (`bash scripts/setup.sh bench`).
Not a test: it prints figures.

Usage: storm_rate.py --dovrane build/app/ui/dovrane [--seconds 10] [--rates 20000,100000] ...
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from functools import partial
from typing import Optional

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "common"))
sys.path.insert(0, HERE)
from xsession import free_udp_port, stop, udp_port_bound, wait_until  # noqa: E402
from console_rate import ENTRY_MARK, SNMPTRAP_ENV, capture_trap, count_in, count_lines  # noqa: E402

RMEM_MAX = "/proc/sys/net/core/rmem_max"
RMEM_DEFAULT = "/proc/sys/net/core/rmem_default"
DEBIAN_RMEM_MAX = 212992
NOBODY = 65534
UNPRIVILEGED = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--inh-caps=-all"]
# One short line per trap, with a tag that nothing else snmptrapd logs contains.
TRAPD_MARK = b"TRAP\t"
TRAPD_FORMAT = "TRAP\t%a\n"
EXIT_LINE = re.compile(rb"^dovrane: (\d+) traps shown, (\d+) lost, \d+ ignored", re.M)
QUIET_SECONDS = 3.0
SETTLE_LIMIT = 180.0


class Children:
    """Every process the script starts, so that each one is ended on whatever way out."""

    def __init__(self):
        self.procs = []

    def start(self, args, **options):
        # A session of their own: Ctrl+C reaches the script alone, which then ends them in order.
        proc = subprocess.Popen(args, start_new_session=True, **options)
        self.procs.append(proc)
        return proc

    def end_all(self):
        for proc in reversed(self.procs):
            stop(proc)


@dataclass
class Row:
    case: str
    receiver: str
    sent: int
    send_seconds: float
    shown: int
    logged: Optional[int] = None
    lost: Optional[int] = None
    lost_derived: bool = False
    kernel_drops: Optional[int] = None
    rcvbuf: Optional[int] = None
    uid: Optional[int] = None
    exit: Optional[int] = None


def privileged():
    return os.geteuid() == 0


def unprivileged(args):
    return UNPRIVILEGED + args if privileged() else args


def read_int(path):
    with open(path) as f:
        return int(f.read())


def write_int(path, value):
    with open(path, "w") as f:
        f.write(f"{value}\n")


def private_folder(prefix):
    """A temporary folder the receiver (nobody, when run as root) can write."""
    folder = tempfile.TemporaryDirectory(prefix=prefix)
    os.chmod(folder.name, 0o755)
    if privileged():
        os.chown(folder.name, NOBODY, NOBODY)
    return folder


def file_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def file_size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def process_uid(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("Uid:"):
                return int(line.split()[2])
    return None


def socket_memory(port):
    """(largest receive buffer, kernel drops added up) of the UDP sockets bound to port, from ss."""
    out = subprocess.run(["ss", "-H", "-u", "-a", "-n", "-m", "sport", "=", f":{port}"], capture_output=True,
                         text=True, timeout=10).stdout
    buffers = [int(n) for n in re.findall(r"\brb(\d+)", out)]
    drops = [int(n) for n in re.findall(r"\bd(\d+)\)", out)]
    return (max(buffers) if buffers else None), (sum(drops) if drops else None)


def wait_ready(what, proc, ready, err_path):
    """Waits until ready() holds; fails at once, with its standard error, if the process ends first."""
    def check():
        if proc.poll() is not None:
            raise SystemExit(f"{what} ended with status {proc.returncode}: "
                             f"{file_bytes(err_path).decode(errors='replace').strip()}")
        return ready()
    wait_until(what, check)
    uid = process_uid(proc.pid)
    if privileged() and uid == 0:
        raise SystemExit(f"{what} runs as root")
    return uid


def settle(paths):
    """Returns once none of the files has grown for QUIET_SECONDS, or after SETTLE_LIMIT seconds."""
    last, still_since = None, time.monotonic()
    deadline = still_since + SETTLE_LIMIT
    while time.monotonic() < deadline:
        sizes = [file_size(p) for p in paths]
        if sizes != last:
            last, still_since = sizes, time.monotonic()
        elif time.monotonic() - still_since >= QUIET_SECONDS:
            return
        time.sleep(0.1)
    print(f"  (output still growing after {SETTLE_LIMIT:.0f} s; counted as it was)", file=sys.stderr)


def start_flood(children, args, port, count, rate, template=None):
    """Starts sending count copies of the template (the trap by default) to 127.0.0.1:port at rate
    per second; (process, time cap)."""
    cap = count / rate * 2 + 5 if rate else 60
    proc = children.start([args.flood, "--template", template or args.template, "--port", str(port), "--count",
                           str(count), "--rate", str(rate), "--max-seconds", f"{cap:.1f}"],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return proc, cap


def flood(children, args, port, count, rate):
    """Sends count traps to 127.0.0.1:port at rate per second; (sent, seconds)."""
    return finish_flood(*start_flood(children, args, port, count, rate))


def finish_flood(proc, cap):
    """Waits for a flood to end; (sent, seconds)."""
    out, err = proc.communicate(timeout=cap + 30)
    found = re.search(rb"sent (\d+) of \d+ in ([\d.]+) s", out)
    if not found:
        raise SystemExit(f"trap_flood failed ({proc.returncode}): {err.decode(errors='replace').strip()}")
    if err:
        print(f"  {err.decode(errors='replace').strip()}", file=sys.stderr)
    return int(found.group(1)), float(found.group(2))


def run_dovrane(children, args, case, count, rate, log):
    with private_folder("dovrane-storm-") as folder:
        exe = os.path.join(folder, "dovrane")
        shutil.copy2(args.dovrane, exe)
        out_path, err_path, log_path = (os.path.join(folder, n) for n in ("out.txt", "err.txt", "traps.log"))
        port = free_udp_port()
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = children.start(unprivileged([exe, "--console", "--port", str(port)] + (["--log"] if log else [])),
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, cwd=folder,
                                  env={"LC_ALL": "C", "HOME": folder, "PATH": "/usr/bin:/bin"})
        try:
            uid = wait_ready("dovrane", proc, lambda: b"listening on UDP" in file_bytes(err_path), err_path)
            rcvbuf, _ = socket_memory(port)
            sent, seconds = flood(children, args, port, count, rate)
            settle([out_path, log_path])
            _, drops = socket_memory(port)
        finally:
            stop(proc)
        row = Row(case, "dovrane --console" + (" --log" if log else ""), sent, seconds, count_in(out_path, ENTRY_MARK),
                  logged=count_lines(log_path) if log else None, kernel_drops=drops, rcvbuf=rcvbuf, uid=uid,
                  exit=proc.returncode)
        reported = EXIT_LINE.search(file_bytes(err_path))
        if reported:
            row.lost = int(reported.group(2))
            if int(reported.group(1)) != row.shown:
                print(f"  dovrane says {int(reported.group(1))} shown, its output has {row.shown}", file=sys.stderr)
        else:
            row.lost, row.lost_derived = sent - row.shown, True
        return row


def run_junk(children, args):
    """The console under a flood of datagrams that are no SNMP message, with real traps among them:
    what it shows of the traps, what it counts as ignored, and how many lines --show-ignored prints."""
    traps = args.junk_traps
    junk_count = round(args.junk_rate * args.junk_seconds)
    with private_folder("dovrane-junk-") as folder:
        exe = os.path.join(folder, "dovrane")
        shutil.copy2(args.dovrane, exe)
        junk = os.path.join(folder, "junk.bin")
        with open(junk, "wb") as f:
            f.write(b"\x01\x02 not an SNMP message, seq=000000")
        out_path, err_path = (os.path.join(folder, n) for n in ("out.txt", "err.txt"))
        port = free_udp_port()
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = children.start(unprivileged([exe, "--console", "--show-ignored", "--port", str(port)]),
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, cwd=folder,
                                  env={"LC_ALL": "C", "HOME": folder, "PATH": "/usr/bin:/bin"})
        try:
            wait_ready("dovrane", proc, lambda: b"listening on UDP" in file_bytes(err_path), err_path)
            junk_flood = start_flood(children, args, port, junk_count, args.junk_rate, template=junk)
            trap_flood = start_flood(children, args, port, traps, max(1, round(traps / args.junk_seconds)))
            junk_sent, seconds = finish_flood(*junk_flood)
            traps_sent, _ = finish_flood(*trap_flood)
            settle([out_path, err_path])
        finally:
            stop(proc)
        said = file_bytes(err_path)
        totals = re.search(rb"^dovrane: (\d+) traps shown, (\d+) lost, (\d+) ignored", said, re.M)
        shown = count_in(out_path, ENTRY_MARK)
        print(f"  junk {junk_sent} in {seconds:.2f} s ({junk_sent / seconds:.0f}/s) with {traps_sent} traps among it: "
              f"shown {shown} of {traps_sent}, "
              + (f"lost {int(totals.group(2))}, ignored {int(totals.group(3))}" if totals else "no totals line")
              + f"; --show-ignored printed {said.count(b'dovrane: ignored ')} lines and "
              f"{said.count(b'more ignored datagram')} counts", flush=True)


def run_snmptrapd(children, args, case, count, rate):
    with private_folder("snmptrapd-storm-") as folder:
        conf, out_path, err_path = (os.path.join(folder, n) for n in ("snmptrapd.conf", "traps.txt", "err.txt"))
        with open(conf, "w") as f:
            f.write("disableAuthorization yes\ndoNotRetainNotificationLogs yes\n")
        port = free_udp_port()
        env = dict(SNMPTRAP_ENV, LC_ALL="C", HOME=folder, SNMPCONFPATH=folder, SNMP_PERSISTENT_DIR=folder)
        with open(err_path, "wb") as err:
            # Numeric only: -n, no MIBs; -C -c: this configuration and no other; -f: in the foreground.
            proc = children.start(unprivileged([args.snmptrapd, "-f", "-n", "-C", "-c", conf, "-M", "/dev/null", "-m", "",
                                                "-Lf", out_path, "-F", TRAPD_FORMAT, f"udp:127.0.0.1:{port}"]),
                                  stdin=subprocess.DEVNULL, stdout=err, stderr=err, cwd=folder, env=env)
        try:
            uid = wait_ready("snmptrapd", proc, lambda: udp_port_bound(port), err_path)
            rcvbuf, _ = socket_memory(port)
            sent, seconds = flood(children, args, port, count, rate)
            settle([out_path])
            _, drops = socket_memory(port)
        finally:
            stop(proc)
        shown = count_in(out_path, TRAPD_MARK)
        return Row(case, "snmptrapd", sent, seconds, shown, lost=sent - shown, lost_derived=True, kernel_drops=drops,
                   rcvbuf=rcvbuf, uid=uid, exit=proc.returncode)


def run_window_storm(children, args, extra=()):
    """The window storm's own line, or why there is none."""
    if not os.path.isfile(args.storm):
        return f"not run: {args.storm} is not built"
    with private_folder("window-storm-") as folder:
        exe = os.path.join(folder, "ui_window_storm")
        shutil.copy2(args.storm, exe)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        if privileged():
            os.chown(runtime, NOBODY, NOBODY)
        env = {"LC_ALL": "C", "HOME": folder, "PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen",
               "XDG_RUNTIME_DIR": runtime}
        proc = children.start(unprivileged([exe, "--rate", str(args.storm_rate), "--seconds", str(args.storm_seconds),
                                            *extra]),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder,
                              env=env)
        out, err = proc.communicate(timeout=args.storm_seconds * 3 + 120)
    lines = [line for line in out.decode(errors="replace").splitlines() if line.startswith("shown ")]
    if proc.returncode != 0 or not lines:
        return f"failed ({proc.returncode}): {err.decode(errors='replace').strip()[-500:]}"
    return lines[-1]


def print_table(rows):
    def cell(value, derived=False):
        return "-" if value is None else f"{value}{'*' if derived else ''}"
    header = ("case", "receiver", "uid", "sent", "send s", "shown", "logged", "lost", "kdrop", "rcvbuf", "exit")
    table = [header] + [(r.case, r.receiver, cell(r.uid), str(r.sent), f"{r.send_seconds:.2f}", str(r.shown),
                         cell(r.logged), cell(r.lost, r.lost_derived), cell(r.kernel_drops), cell(r.rcvbuf),
                         cell(r.exit)) for r in rows]
    widths = [max(len(line[i]) for line in table) for i in range(len(header))]
    for line in table:
        print("  ".join(c.ljust(w) if i < 2 else c.rjust(w) for i, (c, w) in enumerate(zip(line, widths))))
    if any(r.lost_derived for r in rows):
        print("* sent minus shown: the receiver printed no count of its own")


def measure(children, args, template_path):
    args.template = template_path
    have_trapd = os.access(args.snmptrapd, os.X_OK)
    if not have_trapd:
        print(f"{args.snmptrapd} not found, so no snmptrapd runs: install it with `bash scripts/setup.sh bench`")
    cases = [(f"burst {args.burst} in {args.burst_seconds:g} s", args.burst, round(args.burst / args.burst_seconds),
              False)]
    for rate in args.rates:
        cases.append((f"{rate}/s for {args.seconds:g} s", round(rate * args.seconds), rate, rate in args.log_rates))
    rows = []
    for case, count, rate, with_log in cases:
        runs = [partial(run_dovrane, log=False)]
        if with_log:
            runs.append(partial(run_dovrane, log=True))
        if have_trapd:
            runs.append(run_snmptrapd)
        for run in runs:
            row = run(children, args, case, count, rate)
            print(f"  {row.case}, {row.receiver}: sent {row.sent} in {row.send_seconds:.2f} s, shown {row.shown}"
                  + (f", logged {row.logged}" if row.logged is not None else "")
                  + f", lost {row.lost}{' (sent minus shown)' if row.lost_derived else ''}", flush=True)
            rows.append(row)
    if args.junk_rate:
        run_junk(children, args)
    storm = run_window_storm(children, args)
    filtered = run_window_storm(children, args, ("--filter", args.storm_filter)) if args.storm_filter else None
    print()
    print_table(rows)
    print(f"window storm at {args.storm_rate}/s for {args.storm_seconds} s: {storm}")
    if filtered:
        print(f"the same, filtered by {args.storm_filter!r} halfway: {filtered}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dovrane", required=True, help="the program, e.g. build/app/ui/dovrane")
    parser.add_argument("--flood", default=os.path.join(ROOT, "build", "bench", "app", "trap_flood"))
    parser.add_argument("--snmptrapd", default="/usr/sbin/snmptrapd")
    parser.add_argument("--storm", default=os.path.join(ROOT, "build", "bench", "ui", "ui_window_storm"))
    parser.add_argument("--burst", type=int, default=10000, help="traps in the burst")
    parser.add_argument("--burst-seconds", type=float, default=0.2, help="the time the burst is sent in")
    parser.add_argument("--rates", default="20000,100000", help="steady rates, traps per second")
    parser.add_argument("--seconds", type=float, default=10, help="how long each steady rate is sent")
    parser.add_argument("--log-rates", default="100000", help="steady rates also run with --log")
    parser.add_argument("--junk-rate", type=int, default=100000, help="junk datagrams per second (0: no junk run)")
    parser.add_argument("--junk-seconds", type=float, default=5)
    parser.add_argument("--junk-traps", type=int, default=1000, help="traps sent among the junk")
    parser.add_argument("--storm-rate", type=int, default=20000)
    parser.add_argument("--storm-seconds", type=int, default=10)
    parser.add_argument("--storm-filter", default="back office",
                        help="the filter typed into the window halfway through the storm (empty: no such run)")
    args = parser.parse_args()
    args.rates = [int(r) for r in args.rates.split(",") if r]
    args.log_rates = {int(r) for r in args.log_rates.split(",") if r}
    if args.burst <= 0 or args.burst_seconds <= 0 or args.seconds <= 0 or any(r <= 0 for r in args.rates):
        parser.error("counts, rates and times must be positive")
    for path in (args.dovrane, args.flood):
        if not os.access(path, os.X_OK):
            parser.error(f"{path} is not an executable (trap_flood: cmake --build build --target trap_flood)")

    # SIGTERM and SIGHUP unwind like Ctrl+C, so that the clean-up below runs for them too.
    def leave(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, leave)
    signal.signal(signal.SIGHUP, leave)

    try:
        run(args)
    except KeyboardInterrupt:
        print("interrupted", file=sys.stderr)
        sys.exit(130)


def run(args):
    children = Children()
    previous_rmem_max = read_int(RMEM_MAX)
    changed = False
    try:
        if previous_rmem_max != DEBIAN_RMEM_MAX:
            if not privileged():
                print(f"warning: net.core.rmem_max is {previous_rmem_max}, not {DEBIAN_RMEM_MAX}; run as root to set it",
                      file=sys.stderr)
            else:
                changed = True
                write_int(RMEM_MAX, DEBIAN_RMEM_MAX)
        with tempfile.TemporaryDirectory(prefix="dovrane-storm-trap-") as home:
            template_path = os.path.join(home, "trap.bin")
            with open(template_path, "wb") as f:
                f.write(capture_trap(home))
            print(f"net.core.rmem_max {read_int(RMEM_MAX)}, rmem_default {read_int(RMEM_DEFAULT)}; receivers run "
                  + (f"as uid {NOBODY}" if privileged() else f"as uid {os.geteuid()}")
                  + f"; datagram of {os.path.getsize(template_path)} octets", flush=True)
            measure(children, args, template_path)
    finally:
        # A second Ctrl+C must not cut the clean-up short.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        children.end_all()
        if changed:
            write_int(RMEM_MAX, previous_rmem_max)


if __name__ == "__main__":
    main()
