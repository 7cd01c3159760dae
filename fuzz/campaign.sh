#!/usr/bin/env bash
# A long fuzzing campaign over every fuzz/*_fuzz.cpp target, beside the short smoke run of
# the test suite (run_fuzz.sh). Each target gets an equal share of the given time; its
# working corpus persists between campaigns, is seeded from fuzz/corpus and is minimised
# after every run. Prints a summary per target and exits 1 when any target crashed.
#
#   fuzz/campaign.sh [--minutes N | --runs N] [--jobs N] [--target NAME]... [--work DIR]
#                    [--corpus DIR] [--rebuild]
#
#   --minutes N  fuzzing time of the whole campaign, split evenly across the targets (30);
#                building and minimising come on top
#   --runs N     instead of a time: every target runs until it has executed N inputs, split
#                evenly across its jobs (slow targets take longer than fast ones)
#   --jobs N     libFuzzer jobs and workers per target, also the compilers at a time
#                (the number of processors)
#   --target N   fuzz only this target (fuzz/N.cpp); repeatable; all of them by default
#   --work DIR   the targets, their logs and artifacts/<target>/ (build-fuzz/ in the source
#                tree, which git ignores)
#   --corpus DIR the working corpora, one folder a target (WORK/corpus)
#   --rebuild    build the targets even when they are newer than every source
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=fuzz/fuzz_lib.sh
source "$here/fuzz_lib.sh"

# Prints the header above; exits with the given status (2, a wrong call, on stderr).
usage() {
  local code=${1:-2}
  if [ "$code" = 0 ]; then exec 3>&1; else exec 3>&2; fi
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}" >&3
  exit "$code"
}

minutes=30
chosen=()
runs_wanted=
jobs=$(nproc 2>/dev/null || echo 1)
work=$root/build-fuzz
corpus_root=
rebuild=0
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=${2:-}; shift 2 || usage ;;
    --runs) runs_wanted=${2:-}; shift 2 || usage ;;
    --target) chosen+=("${2:-}"); shift 2 || usage ;;
    --jobs) jobs=${2:-}; shift 2 || usage ;;
    --work) work=${2:-}; shift 2 || usage ;;
    --corpus) corpus_root=${2:-}; shift 2 || usage ;;
    --rebuild) rebuild=1; shift ;;
    -h|--help) usage 0 ;;
    *) echo "campaign: unknown option $1" >&2; usage ;;
  esac
done
[[ $minutes =~ ^[1-9][0-9]*$ ]] || { echo "campaign: --minutes takes a whole number >= 1" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "campaign: --jobs takes a whole number >= 1" >&2; exit 2; }
[[ -z $runs_wanted || $runs_wanted =~ ^[1-9][0-9]*$ ]] ||
  { echo "campaign: --runs takes a whole number >= 1" >&2; exit 2; }
[ -n "$work" ] || usage
# The fuzzers run inside their log folders, so every path is made absolute.
work=$(realpath -m "$work")
corpus_root=$(realpath -m "${corpus_root:-$work/corpus}")
seeds=$root/fuzz/corpus

mapfile -t targets < <(fuzz_targets "$root")
if [ ${#targets[@]} -eq 0 ]; then
  echo "campaign: no fuzz/*_fuzz.cpp targets" >&2
  exit 1
fi
# Every target is built, so that none goes stale; only the chosen ones are fuzzed.
built=("${targets[@]}")
if [ ${#chosen[@]} -gt 0 ]; then
  for name in "${chosen[@]}"; do
    [ -e "$root/fuzz/$name.cpp" ] || { echo "campaign: no target fuzz/$name.cpp" >&2; exit 2; }
  done
  targets=("${chosen[@]}")
fi
mkdir -p "$work" "$corpus_root"

# Two campaigns on one corpus would swap it under each other while minimising.
exec 9>"$work/campaign.lock"
if ! flock -n 9; then
  echo "campaign: another campaign is using $work" >&2
  exit 1
fi

# Rebuilt when a target is missing or older than any source it is made of.
build=$rebuild
for name in "${built[@]}"; do
  if [ ! -x "$work/$name" ] ||
     [ -n "$(find "$root/snmp" "$root/crypto" "$root/mib" "$root/app" "$root/fuzz" -maxdepth 2 -type f \
               \( -name '*.cpp' -o -name '*.h' -o -name 'fuzz_lib.sh' \) \
               -newer "$work/$name" -print -quit)" ]; then
    build=1
  fi
done
if [ "$build" = 1 ]; then
  echo "campaign: building ${built[*]} into $work"
  fuzz_build "$root" "$work" "$jobs"
fi

seconds=$((minutes * 60 / ${#targets[@]}))
if [ "$seconds" -lt 10 ]; then seconds=10; fi
# What bounds each run: its share of the time, or its count of inputs (with a day's backstop).
if [ -n "$runs_wanted" ]; then
  seconds=86400
  bound=(-runs=$(((runs_wanted + jobs - 1) / jobs)))
else
  bound=(-max_total_time="$seconds")
fi
# Only the fuzzing itself is bounded by libFuzzer; this backstop also ends a run stuck
# in a single input or in minimising, workers included (timeout signals the whole group).
grace=120
merge_seconds=600

# "files bytes" of a corpus folder.
corpus_size() {
  local files bytes
  files=$(find "$1" -maxdepth 1 -type f | wc -l)
  bytes=$(find "$1" -maxdepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  echo "$files $bytes"
}

# Sum of one final statistic over the logs of every job.
stat_sum() {
  local logs=$1 key=$2
  cat "$logs"/fuzz-*.log 2>/dev/null |
    awk -v key="stat::$key:" '$1 == key {s += $2; n++} END {if (n) print s; else print "-"}'
}

status=0
declare -A runs rate size_start size_fuzzed size_end found result
for name in "${targets[@]}"; do
  corpus=$corpus_root/$name
  artifacts=$work/artifacts/$name
  logs=$work/logs/$name
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    cp "$seeds"/* "$corpus"/
  fi
  mkdir -p "$artifacts"
  rm -rf "$logs"
  mkdir -p "$logs"
  size_start[$name]=$(corpus_size "$corpus")
  ls "$artifacts" > "$logs/artifacts.before"

  echo "campaign: $name, ${bound[*]} with $jobs job(s), corpus $corpus"
  # The seed folder is only read: libFuzzer writes new inputs into the first folder.
  rc=0
  (cd "$logs" && timeout --kill-after=30 $((seconds + grace)) "$work/$name" \
      -jobs="$jobs" -workers="$jobs" "${bound[@]}" "${FUZZ_RUN_OPTIONS[@]}" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" \
      > "$logs/fuzz.log" 2>&1) || rc=$?
  runs[$name]=$(stat_sum "$logs" number_of_executed_units)
  rate[$name]=$(stat_sum "$logs" average_exec_per_sec)
  size_fuzzed[$name]=$(corpus_size "$corpus")
  result[$name]=ok
  if [ "$rc" -ne 0 ]; then
    result[$name]="failed (exit $rc, see $logs)"
    status=1
  fi

  # Minimised into a fresh folder that replaces the corpus only once complete.
  fresh=$corpus_root/$name.merging
  rm -rf "$fresh"
  mkdir -p "$fresh"
  if (cd "$logs" && timeout --kill-after=30 $((merge_seconds + grace)) "$work/$name" \
        -merge=1 -max_total_time="$merge_seconds" "${FUZZ_RUN_OPTIONS[@]}" \
        -artifact_prefix="$artifacts/" "$fresh" "$corpus" "$seeds" > "$logs/merge.log" 2>&1); then
    rm -rf "$corpus.old"
    mv "$corpus" "$corpus.old"
    mv "$fresh" "$corpus"
    rm -rf "$corpus.old"
  else
    rm -rf "$fresh"
    echo "campaign: $name: minimising failed, corpus kept as it was (see $logs/merge.log)" >&2
  fi
  size_end[$name]=$(corpus_size "$corpus")

  ls "$artifacts" > "$logs/artifacts.after"
  found[$name]=$(comm -13 "$logs/artifacts.before" "$logs/artifacts.after" | tr '\n' ' ')
  for artifact in ${found[$name]}; do
    case $artifact in
      crash-*|leak-*|timeout-*|oom-*) result[$name]="CRASHED"; status=1 ;;
    esac
  done
done

echo
echo "campaign summary: ${bound[*]} a target, $jobs job(s), corpora in $corpus_root"
echo "(corpus sizes in files/bytes: before the run, after fuzzing, after minimising)"
row='%-28s %11s %8s %13s %13s %13s  %s\n'
# shellcheck disable=SC2059
printf "$row" target runs exec/s before fuzzed minimised result
for name in "${targets[@]}"; do
  # shellcheck disable=SC2059
  printf "$row" "$name" "${runs[$name]}" "${rate[$name]}" "${size_start[$name]/ //}" \
    "${size_fuzzed[$name]/ //}" "${size_end[$name]/ //}" "${result[$name]}"
done
for name in "${targets[@]}"; do
  artifacts=$work/artifacts/$name
  earlier=$(($(wc -l < "$work/logs/$name/artifacts.before")))
  for artifact in ${found[$name]}; do
    echo "  $name found $artifact; reproduce with:"
    echo "    $work/$name $artifacts/$artifact"
  done
  if [ "$earlier" -gt 0 ]; then
    echo "  $name: $earlier artifact(s) from earlier campaigns in $artifacts"
  fi
done
exit $status
