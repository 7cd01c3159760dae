#!/usr/bin/env bash
# Installs what is missing, builds Dovrane and runs the whole test suite: the Linux build
# (./build), then the Windows build under Wine (./build-windows, scripts/windows.sh). A preset
# runs one build only: "default", "windows", or "asan" for the Linux suite under
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (./build-asan), e.g.
# `bash scripts/test.sh asan`.
set -euo pipefail
cd "$(dirname "$0")/.."
run() {
  if [ "$1" = windows ]; then
    bash scripts/windows.sh
  else
    SETUP_PURPOSES=test bash scripts/build.sh "$1"
    ctest --preset "$1" -j"$(nproc)"
  fi
}
if [ $# -eq 0 ]; then
  run default
  run windows
else
  run "$1"
fi
