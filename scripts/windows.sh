#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds Dovrane for 64-bit Windows with
# mingw-w64 into ./build-windows, runs its tests under Wine, and packages dovrane.exe,
# snmpdecode.exe and their README into build-windows/Dovrane-<version>-win64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh windows
# The comparison with the Linux snmpdecode needs the Linux one.
cmake --preset default >/dev/null
cmake --build --preset default --target snmpdecode -j"$(nproc)" >/dev/null

# Wine's server and background services are started here, outside ctest: started by the first
# test, they would keep ctest's output pipe open and ctest would wait for them without end.
export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows -j"$(nproc)"
(cd build-windows && cpack -G ZIP >/dev/null)
ls build-windows/Dovrane-*-win64.zip
