#!/usr/bin/env python3
"""The console's highest send rate at which 20,000 SNMPv1 traps sent over loopback are all shown
and logged.

For each rate, from low to high: copy the program to a temporary folder (so that traps.log lands
there), start `dovrane --console --port P --log`, send the traps to 127.0.0.1:P paced to the rate,
wait until the log stops growing, end the program with SIGTERM (by its PID) and count the entries
printed and the records logged. The traps are copies of one datagram captured from net-snmp's
snmptrap, each with its own sequence number. Nothing leaves the machine; every wait is bounded.

Usage: console_rate.py --dovrane PATH [--traps 20000] [--rates 2000,5000,...]
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "common"))
from xsession import free_udp_port, wait_until  # noqa: E402

SNMPTRAP_ENV = {"MIBS": "", "MIBDIRS": "/dev/null", "PATH": "/usr/bin:/bin"}
# On the first line of every entry the console prints.
ENTRY_MARK = b"\tTrap! \t"


def capture_trap(home):
    """One v1 trap from snmptrap with a binding value "seq=000000" to patch."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.bind(("127.0.0.1", 0))
        sock.settimeout(30)
        port = sock.getsockname()[1]
        env = dict(SNMPTRAP_ENV, HOME=home, SNMPCONFPATH=home, SNMP_PERSISTENT_DIR=home)
        subprocess.run(["snmptrap", "-M", "/dev/null", "-m", "", "-r", "0", "-v", "1", "-c", "public",
                        f"127.0.0.1:{port}", "1.3.6.1.4.1.8743.1.3", "10.0.0.5", "6", "2", "12345",
                        "1.3.6.1.2.1.1.1.0", "s", "Front office",
                        "1.3.6.1.4.1.8743.1.3.2.3", "s", "seq=000000"],
                       env=env, check=True, timeout=30, stdout=subprocess.DEVNULL)
        datagram, _ = sock.recvfrom(65536)
    return datagram


def count_in(path, needle):
    """Occurrences of needle in a file (0 when there is none), read in pieces: a run of a million
    traps leaves files of hundreds of megabytes."""
    count, carry = 0, b""
    try:
        with open(path, "rb") as f:
            while piece := f.read(1 << 24):
                data = carry + piece
                count += data.count(needle)
                # Too short to hold a whole needle, so nothing in it is counted twice.
                carry = data[len(data) - len(needle) + 1:]
    except FileNotFoundError:
        pass
    return count


def count_lines(path):
    return count_in(path, b"\r\n")


def run_at_rate(program, template, traps, rate):
    """Sends `traps` traps at `rate` per second (0 = as fast as possible); (shown, logged, seconds)."""
    at = template.index(b"seq=") + 4
    with tempfile.TemporaryDirectory(prefix="dovrane-rate-") as folder:
        exe = os.path.join(folder, "dovrane")
        shutil.copy2(program, exe)
        port = free_udp_port()
        out_path, err_path, log_path = (os.path.join(folder, n) for n in ("out.txt", "err.txt", "traps.log"))
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = subprocess.Popen([exe, "--console", "--port", str(port), "--log"], stdout=out, stderr=err,
                                    stdin=subprocess.DEVNULL, env={"LC_ALL": "C"})
        try:
            wait_until("the program to listen", lambda: b"listening" in open(err_path, "rb").read())
            sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            start = time.monotonic()
            for i in range(traps):
                sender.sendto(template[:at] + b"%06d" % i + template[at + 6:], ("127.0.0.1", port))
                if rate and i % 50 == 49:
                    ahead = start + (i + 1) / rate - time.monotonic()
                    if ahead > 0:
                        time.sleep(ahead)
            send_seconds = time.monotonic() - start
            sender.close()
            # Done when every record is in, or when the log has not grown for three seconds.
            last, still_since = -1, time.monotonic()
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                logged = count_lines(log_path)
                if logged >= traps:
                    break
                if logged != last:
                    last, still_since = logged, time.monotonic()
                elif time.monotonic() - still_since > 3:
                    break
                time.sleep(0.1)
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        return count_in(out_path, ENTRY_MARK), count_lines(log_path), send_seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dovrane", required=True)
    parser.add_argument("--traps", type=int, default=20000)
    parser.add_argument("--rates", default="2000,5000,10000,20000,50000,100000,0",
                        help="traps per second, ascending; 0 = unpaced")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="dovrane-snmptrap-") as home:
        template = capture_trap(home)
    print(f"datagram of {len(template)} octets, {args.traps} traps per run")
    best = None
    for rate in (int(r) for r in args.rates.split(",")):
        shown, logged, seconds = run_at_rate(args.dovrane, template, args.traps, rate)
        label = f"{rate}/s" if rate else "unpaced"
        print(f"{label:>10}: sent in {seconds:.2f} s ({args.traps / seconds:.0f}/s), shown {shown}, logged {logged}")
        sys.stdout.flush()
        if shown == logged == args.traps:
            best = args.traps / seconds
        else:
            break
    print(f"highest rate with every trap shown and logged: {best:.0f} traps/s" if best else "no rate kept every trap")


if __name__ == "__main__":
    main()
