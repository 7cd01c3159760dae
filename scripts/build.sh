#!/usr/bin/env bash
# Installs what is missing and builds Dovrane with a preset of CMakePresets.json: "default"
# (RelWithDebInfo into ./build) unless another is named, e.g. `bash scripts/build.sh asan`.
# Targets after the preset build only those, e.g. `bash scripts/build.sh default dovrane`.
# The packages installed are those of the preset's purpose (setup.sh); SETUP_PURPOSES adds others.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
case "$preset" in
  windows) purposes=(windows) ;;
  bench) purposes=(build bench) ;;
  *) purposes=(build) ;;
esac
# shellcheck disable=SC2206
bash scripts/setup.sh "${purposes[@]}" ${SETUP_PURPOSES:-}
cmake --preset "$preset" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
