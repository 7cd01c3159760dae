#!/usr/bin/env bash
# Installs what is missing, builds Dovrane and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
for exe in build/app/ui/dovrane build/app/dovrane; do
  if [ -x "$exe" ]; then exec "$exe" "$@"; fi
done
echo "run: no dovrane executable was built" >&2
exit 1
