"""net-snmp's snmptrap as a real trap sender for the Python tests: numeric identifiers only, no MIB,
none of the host's configuration, no name resolved, and only numeric loopback targets. The C++
tests have the same in snmptrappeer.h."""

import os
import subprocess
import tempfile

DEADLINE = 60.0
V1 = ("-v", "1", "-c", "public")


def send(port, pdu, options=V1, address="127.0.0.1", program="snmptrap"):
    """Sends one notification to address:port and waits for snmptrap to end; raises AssertionError
    when it fails. pdu holds the arguments after the address (for version 1: enterprise, agent,
    generic, specific, uptime, then OID TYPE VALUE triples); options the version and community, or
    the SNMPv3 security; address a numeric loopback address as snmptrap takes it ("udp6:[::1]")."""
    with tempfile.TemporaryDirectory(prefix="snmptrap-") as home:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MIBS": "", "MIBDIRS": "/dev/null", "HOME": home,
               "SNMPCONFPATH": home, "SNMP_PERSISTENT_DIR": home}
        done = subprocess.run([program, "-M", "/dev/null", "-m", "", "-r", "0", *options, f"{address}:{port}", *pdu],
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE, check=False)
    if done.returncode != 0:
        raise AssertionError(f"snmptrap failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
