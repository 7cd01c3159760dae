#!/usr/bin/python3
"""Sends one SNMPv3 trap or inform with pysnmp, an independent sender, to the loopback address.

    pysnmp_trap.py PORT ENGINE-ID-HEX USER AUTH AUTH-PASSWORD PRIV PRIV-PASSWORD [inform]

AUTH is MD5, SHA, SHA-224, SHA-256, SHA-384 or SHA-512; PRIV is DES, 3DES, AES, AES-192, AES-256
(the localised key extended by its digest) or AES-192-C, AES-256-C (extended by a second
localisation, as Cisco does). The notification carries sysUpTime.0 777, snmpTrapOID.0
1.3.6.1.4.1.8743.1.3.0.1 and the binding 1.3.6.1.4.1.8743.1.3.1.0 = INTEGER 5. A trap comes from
ENGINE-ID; an inform goes to the receiver's engine, which pysnmp discovers, and the script fails
unless the receiver's Response arrives (within 5 s, sent once). Only numeric identifiers and
127.0.0.1 are used, so no MIB is read and no name is resolved.
"""
import sys

from pysnmp import hlapi
from pysnmp.hlapi import (ContextData, SnmpEngine, UdpTransportTarget, UsmUserData, sendNotification)
from pysnmp.proto.rfc1902 import Integer, ObjectIdentifier, ObjectName, OctetString, TimeTicks

AUTH = {"MD5": hlapi.usmHMACMD5AuthProtocol, "SHA": hlapi.usmHMACSHAAuthProtocol,
        "SHA-224": hlapi.usmHMAC128SHA224AuthProtocol, "SHA-256": hlapi.usmHMAC192SHA256AuthProtocol,
        "SHA-384": hlapi.usmHMAC256SHA384AuthProtocol, "SHA-512": hlapi.usmHMAC384SHA512AuthProtocol}
PRIV = {"DES": hlapi.usmDESPrivProtocol, "3DES": hlapi.usm3DESEDEPrivProtocol, "AES": hlapi.usmAesCfb128Protocol,
        "AES-192": hlapi.usmAesBlumenthalCfb192Protocol, "AES-256": hlapi.usmAesBlumenthalCfb256Protocol,
        "AES-192-C": hlapi.usmAesCfb192Protocol, "AES-256-C": hlapi.usmAesCfb256Protocol}


def main():
    port, engine, user, auth, auth_password, priv, priv_password = sys.argv[1:8]
    inform = sys.argv[8:] == ["inform"]
    engine_id = OctetString(hexValue=engine)
    error, _, _, _ = next(sendNotification(
        SnmpEngine(engine_id),
        UsmUserData(user, auth_password, priv_password, authProtocol=AUTH[auth], privProtocol=PRIV[priv],
                    **({} if inform else {"securityEngineId": engine_id})),
        UdpTransportTarget(("127.0.0.1", int(port)), timeout=5 if inform else 1, retries=0),
        ContextData(),
        "inform" if inform else "trap",
        [(ObjectName("1.3.6.1.2.1.1.3.0"), TimeTicks(777)),
         (ObjectName("1.3.6.1.6.3.1.1.4.1.0"), ObjectIdentifier("1.3.6.1.4.1.8743.1.3.0.1")),
         (ObjectName("1.3.6.1.4.1.8743.1.3.1.0"), Integer(5))],
        lookupMib=False))
    if error:
        sys.exit("pysnmp_trap: %s" % error)


if __name__ == "__main__":
    main()
