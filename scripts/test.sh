#!/usr/bin/env bash
# Installs what is missing, builds Dovrane and runs the whole test suite. An optional preset names
# the build: "default" (./build) unless given, "asan" for the same suite under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (./build-asan), e.g. `bash scripts/test.sh asan`.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j"$(nproc)"
