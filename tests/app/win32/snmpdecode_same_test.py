#!/usr/bin/python3
"""snmpdecode.exe under Wine against the Linux snmpdecode: the captured datagrams of tests/data, as
hex text and as raw octets on standard input, and thousands of mutations of the seed datagrams of
fuzz/corpus, with and without the SNMPv3 passwords in the environment, give byte-identical output,
the same reasons for the datagrams that do not decode and the same exit status."""

import argparse
import glob
import os
import random
import re
import subprocess
import sys
import tempfile

ATTEMPT_TIMEOUT = 120
MUTANTS_PER_SEED = 250
FILES_PER_RUN = 200  # well inside the length of a Windows command line


def mutants(seed_bytes, rng):
    """Damaged forms of a datagram: octets flipped or replaced (length octets among them), cut
    short, or grown, as junk and hostile senders make them."""
    for _ in range(MUTANTS_PER_SEED):
        data = bytearray(seed_bytes)
        for _ in range(rng.randint(1, 4)):
            kind = rng.randrange(4)
            at = rng.randrange(len(data)) if data else 0
            if kind == 0 and data:
                data[at] ^= 1 << rng.randrange(8)
            elif kind == 1 and data:
                data[at] = rng.choice((0x00, 0x7F, 0x80, 0x81, 0x82, 0x84, 0xFF, rng.randrange(256)))
            elif kind == 2:
                del data[rng.randrange(len(data) + 1):]
            else:
                data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 8)))
        yield bytes(data)


def raw_octets(hex_path):
    """The datagram a hex file holds: '#' comments run to the end of the line."""
    with open(hex_path) as text:
        return bytes.fromhex("".join(re.sub(r"#.*", "", line) for line in text))


def run(command, env_extra, stdin=None):
    """The exit status, standard output, and the lines of standard error that are snmpdecode's own
    (Wine may add its own)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("DOVRANE_")}
    env.update(env_extra)
    # Standard error goes to a file: a Wine server started by this run would hold a pipe open.
    with tempfile.TemporaryFile() as errors:
        done = subprocess.run(command, input=stdin, env=env, stdout=subprocess.PIPE, stderr=errors,
                              timeout=ATTEMPT_TIMEOUT)
        errors.seek(0)
        said = errors.read()
    if done.returncode not in (0, 1, 2):
        print(f"{' '.join(command[:2])} ended with status {done.returncode}: {said.decode('latin-1')}")
    reasons = [line for line in said.splitlines() if line.startswith(b"snmpdecode: ")]
    return done.returncode, done.stdout, reasons


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows", required=True, help="snmpdecode.exe, run with wine")
    parser.add_argument("--linux", required=True, help="the Linux snmpdecode")
    parser.add_argument("--data", required=True, help="folder of captured datagrams (*.hex)")
    parser.add_argument("--corpus", required=True, help="folder of raw seed datagrams to mutate")
    args = parser.parse_args()
    if not os.access(args.linux, os.X_OK):
        sys.exit(f"the Linux snmpdecode is missing: {args.linux} (build the default preset first)")

    files = sorted(glob.glob(os.path.join(args.data, "*.hex")))
    if not files:
        raise AssertionError(f"no captured datagrams in {args.data}")
    # No passwords; the senders' passwords and modes of the captured SNMPv3 traps (see the headers of
    # the .hex files); a wrong privacy mode and password.
    settings = [
        ([], {}),
        (["--auth", "sha1", "--priv", "des"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "maplesyrup"}),
        (["--auth", "md5", "--priv", "des"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "maplesyrup"}),
        (["--auth", "sha1", "--priv", "aes"], {"DOVRANE_AUTH_PASSWORD": "maplesyrup", "DOVRANE_PRIV_PASSWORD": "secret2"}),
    ]
    # Mutations of the fuzzing seeds, the same every run, as raw files decoded in batches.
    work = tempfile.TemporaryDirectory(prefix="dovrane-mutants-")
    rng = random.Random(20140124)
    raw_files = []
    for seed in sorted(glob.glob(os.path.join(args.corpus, "*"))):
        with open(seed, "rb") as f:
            seed_bytes = f.read()
        for data in mutants(seed_bytes, rng):
            raw_files.append(os.path.join(work.name, f"{len(raw_files):05d}.bin"))
            with open(raw_files[-1], "wb") as f:
                f.write(data)
    if not raw_files:
        raise AssertionError(f"no seeds in {args.corpus}")

    failures = 0
    for options, env in settings:
        cases = [("all files as hex text", options + files, None)]
        cases += [(f"mutated datagrams {i} to {i + FILES_PER_RUN - 1}", options + ["--raw", *raw_files[i:i + FILES_PER_RUN]],
                   None) for i in range(0, len(raw_files), FILES_PER_RUN)]
        cases += [(f"{os.path.basename(f)} as raw octets on standard input", options + ["--raw", "-"], raw_octets(f))
                  for f in files]
        for name, argv, stdin in cases:
            linux = run([args.linux] + argv, env, stdin)
            windows = run(["wine", args.windows] + argv, env, stdin)
            label = f"{name}, options {options}, passwords {'set' if env else 'unset'}"
            if linux[0] not in (0, 1):
                failures += 1
                print(f"the Linux snmpdecode failed (status {linux[0]}): {label}")
            elif windows != linux:
                failures += 1
                print(f"DIFFERENT: {label}\n--- Linux (status {linux[0]}):\n{linux[1].decode('latin-1')}{linux[2]}\n"
                      f"--- Windows (status {windows[0]}):\n{windows[1].decode('latin-1')}{windows[2]}")
            else:
                print(f"same: {label}")
    work.cleanup()
    print(f"{len(raw_files)} mutated datagrams under {len(settings)} settings")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
