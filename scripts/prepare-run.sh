#!/usr/bin/env bash
# Makes the git-ignored working folder run/ with the example program in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/run"
if [ ! -e "$root/run/DEMO.TVX" ]; then
  # The example is kept as UTF-8 with LF; programs are CP852 with CR LF.
  sed 's/$/\r/' "$root/data/demo.tvx" | iconv -f UTF-8 -t CP852 >"$root/run/DEMO.TVX"
fi
