#!/usr/bin/python3
"""Sends one SNMPv3 trap with pysnmp, an independent sender, to the loopback address.

    pysnmp_trap.py PORT ENGINE-ID-HEX USER MD5|SHA AUTH-PASSWORD DES|3DES|AES PRIV-PASSWORD

The trap carries sysUpTime.0 777, snmpTrapOID.0 1.3.6.1.4.1.8743.1.3.0.1 and the binding
1.3.6.1.4.1.8743.1.3.1.0 = INTEGER 5. Only numeric identifiers and 127.0.0.1 are used, so no
MIB is read and no name is resolved; the send is done once the script ends.
"""
import sys

from pysnmp.hlapi import (ContextData, SnmpEngine, UdpTransportTarget, UsmUserData, sendNotification,
                          usm3DESEDEPrivProtocol, usmAesCfb128Protocol, usmDESPrivProtocol,
                          usmHMACMD5AuthProtocol, usmHMACSHAAuthProtocol)
from pysnmp.proto.rfc1902 import Integer, ObjectIdentifier, ObjectName, OctetString, TimeTicks

AUTH = {"MD5": usmHMACMD5AuthProtocol, "SHA": usmHMACSHAAuthProtocol}
PRIV = {"DES": usmDESPrivProtocol, "3DES": usm3DESEDEPrivProtocol, "AES": usmAesCfb128Protocol}


def main():
    port, engine, user, auth, auth_password, priv, priv_password = sys.argv[1:8]
    engine_id = OctetString(hexValue=engine)
    error, _, _, _ = next(sendNotification(
        SnmpEngine(engine_id),
        UsmUserData(user, auth_password, priv_password, authProtocol=AUTH[auth], privProtocol=PRIV[priv],
                    securityEngineId=engine_id),
        UdpTransportTarget(("127.0.0.1", int(port)), timeout=1, retries=0),
        ContextData(),
        "trap",
        [(ObjectName("1.3.6.1.2.1.1.3.0"), TimeTicks(777)),
         (ObjectName("1.3.6.1.6.3.1.1.4.1.0"), ObjectIdentifier("1.3.6.1.4.1.8743.1.3.0.1")),
         (ObjectName("1.3.6.1.4.1.8743.1.3.1.0"), Integer(5))],
        lookupMib=False))
    if error:
        sys.exit("pysnmp_trap: %s" % error)


if __name__ == "__main__":
    main()
