#!/usr/bin/env bash
# Installs what is missing and builds Dovrane with a preset of CMakePresets.json: "default"
# (RelWithDebInfo into ./build) unless another is named, e.g. `bash scripts/build.sh asan`.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
