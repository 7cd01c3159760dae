#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format and the house style of .clang-format;
# with --check, changes nothing and fails listing the files that are not in that style (CI runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is missing; bash scripts/setup.sh installs it" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ((check)); then
  unformatted=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if ((${#unformatted[@]})); then
    printf 'format: not in the house style (bash scripts/format.sh mends them):\n' >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
