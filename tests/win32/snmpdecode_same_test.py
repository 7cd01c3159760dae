#!/usr/bin/python3
"""snmpdecode.exe under Wine against the Linux snmpdecode: the captured datagrams of tests/data, as
hex text and as raw octets on standard input, with and without the SNMPv3 passwords in the
environment, give byte-identical output and the same exit status."""

import argparse
import glob
import os
import re
import subprocess
import sys

ATTEMPT_TIMEOUT = 120


def raw_octets(hex_path):
    """The datagram a hex file holds: '#' comments run to the end of the line."""
    with open(hex_path) as text:
        return bytes.fromhex("".join(re.sub(r"#.*", "", line) for line in text))


def run(command, env_extra, stdin=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("DOVRANE_")}
    env.update(env_extra)
    done = subprocess.run(command, input=stdin, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=ATTEMPT_TIMEOUT)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True, help="snmpdecode.exe, run with wine")
    parser.add_argument("--linux", required=True, help="the Linux snmpdecode")
    parser.add_argument("--data", required=True, help="folder of captured datagrams (*.hex)")
    args = parser.parse_args()
    if not os.access(args.linux, os.X_OK):
        sys.exit(f"the Linux snmpdecode is missing: {args.linux} (build the default preset first)")

    files = sorted(glob.glob(os.path.join(args.data, "*.hex")))
    assert files, f"no captured datagrams in {args.data}"
    # No passwords; the senders' passwords and modes of the captured SNMPv3 traps (see the headers of
    # the .hex files); a wrong privacy mode and password.
    settings = [
        ([], {}),
        (["--auth", "sha1", "--priv", "des"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "maplesyrup"}),
        (["--auth", "md5", "--priv", "des"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "maplesyrup"}),
        (["--auth", "sha1", "--priv", "aes"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "secret2"}),
    ]
    failures = 0
    for options, env in settings:
        cases = [("all files as hex text", options + files, None)]
        cases += [(f"{os.path.basename(f)} as raw octets on standard input", options + ["--raw", "-"], raw_octets(f))
                  for f in files]
        for name, argv, stdin in cases:
            linux = run([args.linux] + argv, env, stdin)
            windows = run(["wine", args.windows] + argv, env, stdin)
            label = f"{name}, options {options}, passwords {'set' if env else 'unset'}"
            if windows != linux:
                failures += 1
                print(f"DIFFERENT: {label}\n--- Linux (status {linux[0]}):\n{linux[1].decode('latin-1')}"
                      f"--- Windows (status {windows[0]}):\n{windows[1].decode('latin-1')}")
            else:
                print(f"same: {label}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
