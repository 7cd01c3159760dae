#!/usr/bin/env bash
# Installs what is missing, builds Dovrane (the default preset, ./build) and makes its Debian
# package there, dovrane_<version>_<arch>.deb. The build's messages go to standard error; the
# last line on standard output is the package's absolute path, for scripts that install it.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_PURPOSES=package bash scripts/build.sh >&2
log=$(cd build && cpack -G DEB)
printf '%s\n' "$log" >&2
deb=$(printf '%s\n' "$log" | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "package: cpack made no package" >&2
  exit 1
fi
printf '%s\n' "$deb"
