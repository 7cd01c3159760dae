#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds Dovrane for 64-bit Windows with
# mingw-w64 into ./build-windows, runs its tests under Wine, and makes the packages: the installer
# build-windows/Dovrane-<version>-win64-setup.exe and build-windows/Dovrane-<version>-win64.zip
# (dovrane.exe, snmpdecode.exe and their README). SQLite, which Linux links from Debian's
# libsqlite3, is compiled here from Debian's source package: the build fetches it into
# build-windows/sqlite3 once (scripts/sqlite-amalgamation.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh windows
# The Windows programs are compared with the Linux ones.
cmake --preset default >/dev/null
cmake --build --preset default --target dovrane snmpdecode -j"$(nproc)" >/dev/null

# Wine's server and background services are started here, outside ctest: started by the first
# test, they would keep ctest's output pipe open and ctest would wait for them without end. The
# window tests need a display; the whole-program test starts its own.
export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display_file=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb=$!
stop_all() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop_all EXIT
for _ in $(seq 300); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$display_file")
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  # The first run makes the prefix, then waits for everything it started to end.
  wine wineboot -u </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
fi
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows -j"$(nproc)"

rm -f build-windows/Dovrane-*-win64.zip
cmake --build --preset windows --target package >/dev/null
zip=$(ls build-windows/Dovrane-*-win64.zip)
listing=$(unzip -l "$zip")
for file in dovrane.exe snmpdecode.exe README.txt mibs/VELMORA-CASTREL-MIB.txt; do
  grep -q "/$file\$" <<<"$listing" || { echo "windows: $file is missing from $zip" >&2; exit 1; }
done
installer=$(ls build-windows/Dovrane-*-win64-setup.exe)
echo "$installer"
echo "$zip"
