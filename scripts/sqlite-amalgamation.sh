#!/usr/bin/env bash
# SQLite for the Windows build, from Debian's source package (the SQLite the Linux build links,
# with Debian's fixes): `sqlite-amalgamation.sh FOLDER` fetches the package with apt into
# FOLDER/source (kept there: a build tree, never the repository), makes SQLite's single-file form
# with the host's compiler and tclsh, as SQLite's own build does, and leaves sqlite3.c and
# sqlite3.h in FOLDER for the cross compiler. The build calls it when they are missing.
# Needs a deb-src entry for Debian's archive, which scripts/setup.sh adds, and dpkg-dev, tcl and a
# host C compiler, which it installs.
set -euo pipefail
folder=$1
mkdir -p "$folder/source"
cd "$folder"

# The package as apt gives it: downloaded and unpacked with Debian's patches applied.
tree=$(find source -mindepth 2 -maxdepth 2 -name configure -printf '%h\n' | head -n 1)
if [ -z "$tree" ]; then
  if ! (cd source && apt-get source sqlite3 >apt-source.log 2>&1); then
    echo "sqlite-amalgamation: apt-get source sqlite3 failed (see $folder/source/apt-source.log);" \
      "without a deb-src entry for Debian's archive, bash scripts/setup.sh (as root) adds one" >&2
    exit 1
  fi
  tree=$(find source -mindepth 2 -maxdepth 2 -name configure -printf '%h\n' | head -n 1)
  [ -n "$tree" ] || { echo "sqlite-amalgamation: the source package holds no configure script" >&2; exit 1; }
fi

# Built for the host, whatever compiler the cross build has set: only the generators run here.
rm -rf generate
mkdir generate
(
  cd generate
  CC=gcc CFLAGS=-O1 "../$tree/configure" --disable-tcl >configure.log 2>&1
  make -j"$(nproc)" sqlite3.c >make.log 2>&1
) || { echo "sqlite-amalgamation: making sqlite3.c failed (see $folder/generate/*.log)" >&2; exit 1; }
cp generate/sqlite3.h sqlite3.h.new
cp generate/sqlite3.c sqlite3.c.new
mv sqlite3.h.new sqlite3.h
mv sqlite3.c.new sqlite3.c
