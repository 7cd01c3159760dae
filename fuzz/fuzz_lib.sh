# shellcheck shell=bash
# Sourced by run_fuzz.sh (the test suite's bounded smoke run) and campaign.sh (long runs), so
# that both find, build and run the targets the same way.

# Options of every libFuzzer run: inputs as large as a UDP datagram can be (a hostile sender
# chooses the size), and a hang or a runaway allocation is a finding rather than a stall.
# shellcheck disable=SC2034
FUZZ_RUN_OPTIONS=(-max_len=65507 -timeout=10 -rss_limit_mb=2048)

# Prints the name of every fuzz/*_fuzz.cpp target, one a line; globbed so that new ones join.
fuzz_targets() {
  local root=$1 target
  for target in "$root"/fuzz/*_fuzz.cpp; do
    [ -e "$target" ] && basename "$target" .cpp
  done
  return 0
}

# Compiles one library source into FUZZ_OBJ, named after its folder and file; run by xargs.
fuzz_compile() {
  local src=$1 obj
  obj="$FUZZ_OBJ/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
  # shellcheck disable=SC2086
  "$FUZZ_CXX" $FUZZ_FLAGS -fsanitize=fuzzer-no-link -I"$FUZZ_ROOT" -c "$src" -o "$obj"
}

# Builds every target as WORK/<name> with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over all sources of snmp/, crypto/, mib/ and app/ but its windows,
# compiling PARALLEL sources at a time; the objects go to WORK/obj, which is remade from
# scratch.
#   fuzz_build SOURCE_ROOT WORK PARALLEL
fuzz_build() {
  local root=$1 work=$2 parallel=$3 cxx name
  cxx=$(command -v clang++-14 || command -v clang++ || true)
  if [ -z "$cxx" ]; then
    echo "fuzz: clang++ not found" >&2
    return 1
  fi

  rm -rf "$work/obj"
  mkdir -p "$work/obj"
  export FUZZ_CXX=$cxx FUZZ_ROOT=$root FUZZ_OBJ=$work/obj
  export FUZZ_FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"

  # One object per library source; globbed so that new sources join. Sources for Windows only,
  # and the console program's main, are left out.
  export -f fuzz_compile
  local sources=()
  for src in "$root"/snmp/*.cpp "$root"/crypto/*.cpp "$root"/mib/*.cpp "$root"/app/{system,version,core,cli,console}/*.cpp; do
    [[ $src == *_windows.cpp || $src == */console_main.cpp ]] || sources+=("$src")
  done
  # shellcheck disable=SC2016
  printf '%s\0' "${sources[@]}" | xargs -0 -P"$parallel" -n1 bash -c 'fuzz_compile "$0"' || return 1
  # In one archive, of which a target takes only what it uses: the decoder's targets link no
  # socket layer and no app code.
  rm -f "$work/sources.a"
  ar rcs "$work/sources.a" "$work"/obj/*.o || return 1

  for name in $(fuzz_targets "$root"); do
    # shellcheck disable=SC2086
    "$cxx" $FUZZ_FLAGS -fsanitize=fuzzer -I"$root" "$root/fuzz/$name.cpp" "$work/sources.a" \
      -o "$work/$name" || return 1
  done
}
