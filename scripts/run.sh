#!/usr/bin/env bash
# Installs what is missing, builds the program (only it) and starts it. Arguments are passed to the
# program, e.g. `bash scripts/run.sh --console --port 10162`. The build's progress goes to standard
# error, so that standard output is the program's alone (for --console --json | jq, say).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default dovrane >&2
for exe in build/app/ui/dovrane build/app/dovrane; do
  if [ -x "$exe" ]; then exec "$exe" "$@"; fi
done
echo "run: no dovrane executable was built" >&2
exit 1
