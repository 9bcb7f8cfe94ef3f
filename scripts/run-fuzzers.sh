#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds each, starting from
# its seed corpus in tests/fuzz/<name>_corpus when there is one.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/tests/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  corpus=()
  [ -d "$root/tests/fuzz/${name}_corpus" ] && corpus=("$root/tests/fuzz/${name}_corpus")
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
          -print_final_stats=0 "$work" "${corpus[@]}" >"$work/log" 2>&1); then
    tail -n 60 "$work/log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
