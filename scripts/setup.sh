#!/usr/bin/env bash
# Installs the Debian packages Dovrane needs, by purpose; only what is missing is installed, and it
# is safe to run again. Purposes (several may be given; none means build):
#   build    building and running the Linux program, its tests and benchmarks compiled (but not run)
#   test     running the Linux suite: the peers and tools its tests drive, the package's checks; and
#            rsyslog, whose rsyslogd the forwarding tests start themselves on loopback, so it is
#            installed without starting or enabling its system service
#   windows  the Windows build and its tests under Wine: mingw-w64, Wine, NSIS, librsvg's rsvg-convert
#            (which draws the icon from its SVG), and the Linux peers its tests use
#   package  the Debian package (cpack's DEB generator)
#   bench    what the measuring scripts under bench/ compare against: net-snmp's library and its
#            snmptrapd, which they start themselves, so it is installed without starting or
#            enabling its system service
# The Windows build compiles SQLite from Debian's source package (scripts/sqlite-amalgamation.sh),
# so for it apt is also given a deb-src entry for each Debian archive it has, where none is there yet.
set -euo pipefail

build=(build-essential cmake pkg-config clang-format libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  libsqlite3-dev qt6-base-dev libgl-dev libxcb1-dev qt6-svg-dev)
peers=(snmp python3-pysnmp4 xvfb xdotool xclip imagemagick
  fonts-dejavu-core fonts-freefont-ttf fonts-noto-mono fonts-liberation)
test=("${peers[@]}" clang libclang-rt-14-dev
  dpkg-dev lintian desktop-file-utils appstream systemd man-db libcap2-bin debootstrap)
windows=("${peers[@]}" g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine zip unzip nsis librsvg2-bin
  dpkg-dev tcl)
package=(dpkg-dev)
bench=(libsnmp-dev)
bench_daemons=(snmptrapd)
test_daemons=(rsyslog)

packages=("${build[@]}")
daemons=()
sources=0
for purpose in "${@:-build}"; do
  case "$purpose" in
    build) ;;
    test) packages+=("${test[@]}"); daemons+=("${test_daemons[@]}") ;;
    windows) packages+=("${windows[@]}"); sources=1 ;;
    package) packages+=("${package[@]}") ;;
    bench) packages+=("${bench[@]}"); daemons+=("${bench_daemons[@]}") ;;
    *) echo "usage: setup.sh [build|test|windows|package|bench]..." >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  installed "$p" || missing+=("$p")
done
daemons_missing=()
for p in "${daemons[@]}"; do
  installed "$p" || daemons_missing+=("$p")
done

if ((${#missing[@]} + ${#daemons_missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and need root to install: ${missing[*]} ${daemons_missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if ((${#missing[@]})); then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's source packages: a deb-src twin of every deb entry, in a file of our own.
if ((sources)) && ! apt-cache showsrc sqlite3 2>/dev/null | grep -q '^Package: sqlite3$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: apt knows no Debian source packages, and adding a deb-src entry needs root" >&2
    exit 1
  fi
  if [ -e /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >/etc/apt/sources.list.d/dovrane-src.sources
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/dovrane-src.list
  fi
  apt-get update -qq
fi

if ((${#daemons_missing[@]})); then
  # A policy that refuses every service start keeps the package's daemon from running during the
  # install; whatever policy was there before is put back afterwards.
  policy=/usr/sbin/policy-rc.d
  saved=""
  if [ -e "$policy" ]; then
    saved=$(mktemp)
    cp -p "$policy" "$saved"
  fi
  restore_policy() {
    if [ -n "$saved" ]; then cp -p "$saved" "$policy" && rm -f "$saved"; else rm -f "$policy"; fi
  }
  trap restore_policy EXIT
  printf '#!/bin/sh\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  installed_now() { dpkg-query -W -f='${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort; }
  before=$(installed_now)
  apt-get install -y -qq --no-install-recommends "${daemons_missing[@]}"
  # Nor may any daemon that came with them (snmptrapd pulls in snmpd) start at the next boot.
  for p in $(comm -13 <(echo "$before") <(installed_now)); do
    for unit in $(dpkg -L "$p" | grep -E '^(/usr)?/lib/systemd/system/[^/@]+\.(service|socket|timer)$' || true); do
      if command -v systemctl >/dev/null; then systemctl disable --no-reload --quiet "${unit##*/}" || true; fi
    done
    for script in $(dpkg -L "$p" | grep -E '^/etc/init\.d/' || true); do
      update-rc.d "${script##*/}" disable >/dev/null 2>&1 || true
    done
  done
fi
