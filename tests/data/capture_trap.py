#!/usr/bin/python3
"""Captures one datagram sent by net-snmp's snmptrap as an annotated .hex fixture.

    capture_trap.py NAME "DESCRIPTION" SNMPTRAP-ARGUMENTS...

The arguments are snmptrap's, with the target written as 127.0.0.1:PORT; PORT becomes the
loopback port of a listener opened here. No MIB is loaded and no name is resolved. The
datagram is written to NAME.hex beside this script; review snmpdecode's output for it by
eye before keeping it as NAME.out:

    capture_trap.py v1-trap "snmptrap -v 1 ..." -v 1 -c public 127.0.0.1:PORT ...
    snmpdecode tests/data/v1-trap.hex > tests/data/v1-trap.out
"""
import os
import socket
import subprocess
import sys
import tempfile


def main():
    name, description, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as listener, \
            tempfile.TemporaryDirectory() as home:
        listener.bind(("127.0.0.1", 0))
        listener.settimeout(10)
        port = str(listener.getsockname()[1])
        env = dict(os.environ, MIBS="", SNMP_PERSISTENT_DIR=home, SNMPCONFPATH=home, HOME=home)
        subprocess.run(["snmptrap", "-M", "/dev/null", "-On"] + [a.replace("PORT", port) for a in args],
                       env=env, check=True, timeout=20)
        data, _ = listener.recvfrom(65536)
    lines = ["# Captured from net-snmp " + description, "# sent over loopback (%d octets)." % len(data)]
    lines += [" ".join("%02X" % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".hex")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print(path, len(data))


if __name__ == "__main__":
    main()
