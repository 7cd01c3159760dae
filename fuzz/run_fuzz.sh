#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over all sources of snmp/ and crypto/, then runs each one a
# bounded number of times from the seed corpus. Fails on any crash, leak or time-out.
#   run_fuzz.sh SOURCE_ROOT WORK_FOLDER [RUNS]
set -euo pipefail
root=$1
work=$2
runs=${3:-20000}

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "run_fuzz: clang++ not found" >&2
  exit 1
fi

rm -rf "$work/obj"
mkdir -p "$work/obj"
export FUZZ_CXX=$cxx FUZZ_ROOT=$root FUZZ_OBJ=$work/obj
export FUZZ_FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"

# One object per library source, two compilers at a time; globbed so that new sources join.
compile() {
  local src=$1
  local obj="$FUZZ_OBJ/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
  # shellcheck disable=SC2086
  "$FUZZ_CXX" $FUZZ_FLAGS -fsanitize=fuzzer-no-link -I"$FUZZ_ROOT" -c "$src" -o "$obj"
}
export -f compile
shopt -s nullglob
sources=("$root"/snmp/*.cpp "$root"/crypto/*.cpp)
printf '%s\0' "${sources[@]}" | xargs -0 -P2 -n1 bash -c 'compile "$0"'
objects=("$work"/obj/*.o)

status=0
for target in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$target" .cpp)
  # shellcheck disable=SC2086
  "$cxx" $FUZZ_FLAGS -fsanitize=fuzzer -I"$root" "$target" "${objects[@]}" -o "$work/$name"
  # New inputs go to a scratch corpus; the seeds in the source tree are only read.
  rm -rf "$work/$name.corpus"
  mkdir -p "$work/$name.corpus"
  # A slow target caps its own count with a line "run_fuzz: at most N runs".
  target_runs=$runs
  cap=$(sed -n 's/.*run_fuzz: at most \([0-9][0-9]*\) runs.*/\1/p' "$target" | head -n 1)
  if [ -n "$cap" ] && [ "$cap" -lt "$runs" ]; then target_runs=$cap; fi
  echo "run_fuzz: $name, $target_runs runs"
  if ! (cd "$work" && "./$name" -runs="$target_runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=1 "$name.corpus" "$root/fuzz/corpus"); then
    echo "run_fuzz: $name FAILED (the crashing input is in $work)" >&2
    status=1
  fi
done
exit $status
