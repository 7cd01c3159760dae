#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over all sources of snmp/, crypto/, mib/ and app/, then runs each one a
# bounded number of times from the seed corpus. Fails on any crash, leak or time-out.
#   run_fuzz.sh SOURCE_ROOT WORK_FOLDER [RUNS]
set -euo pipefail
root=$1
work=$2
runs=${3:-20000}

# shellcheck source=fuzz/fuzz_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_lib.sh"
fuzz_build "$root" "$work" 2  # two compilers at a time

status=0
for name in $(fuzz_targets "$root"); do
  # New inputs go to a scratch corpus; the seeds in the source tree are only read.
  rm -rf "$work/$name.corpus"
  mkdir -p "$work/$name.corpus"
  # A slow target caps its own count with a line "run_fuzz: at most N runs".
  target_runs=$runs
  cap=$(sed -n 's/.*run_fuzz: at most \([0-9][0-9]*\) runs.*/\1/p' "$root/fuzz/$name.cpp" | head -n 1)
  if [ -n "$cap" ] && [ "$cap" -lt "$runs" ]; then target_runs=$cap; fi
  echo "run_fuzz: $name, $target_runs runs"
  if ! (cd "$work" && "./$name" -runs="$target_runs" "${FUZZ_RUN_OPTIONS[@]}" \
          -print_final_stats=1 "$name.corpus" "$root/fuzz/corpus"); then
    echo "run_fuzz: $name FAILED (the crashing input is in $work)" >&2
    status=1
  fi
done
exit $status
