#!/usr/bin/env bash
# Makes the git-ignored working folder run/ with the example programs in it,
# starts the simulated module on a pseudo-terminal and points COM1 of
# run/tovak.ini at it, unless that file names a device for COM1 already.
#
# Usage: scripts/prepare-run.sh BUILD_DIR
# The simulator ends when the process that ran this script ends (make's
# shell, which then becomes the editor), and writes what it does to
# run/module-sim.log.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
run="$root/run"
mkdir -p "$run"
# The examples are kept as UTF-8 with LF; programs are CP852 with CR LF.
for example in demo kroky; do
  target="$run/${example^^}.TVX"
  if [ ! -e "$target" ]; then
    sed 's/$/\r/' "$root/data/$example.tvx" | iconv -f UTF-8 -t CP852 >"$target"
  fi
done

# The module stops at the trace marks of KROKY.TVX: the statements whose
# code begins with the mark 63 in the listing of a compile.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$run/KROKY.TVX" "$scratch/"
(cd "$scratch" && "$build/tovak" --compile KROKY.TVX >/dev/null)
steps=$(tr -d '\r' <"$scratch/tovak.lst" | awk -F'\t' '$2 ~ /^ 63( |$)/ { sub(/^ /, "", $1); print $1 }' | paste -sd,)

# The device name stays the same from run to run: a link to the simulator's
# pseudo-terminal, which changes.
rm -f "$run/module-sim.port"
"$build/module-sim" --port-file "$run/module-sim.port" --exit-with-pid "$PPID" --line-timing \
  --data-pattern 64 --data-request 1 ${steps:+--step "$steps"} --verbose \
  </dev/null >/dev/null 2>"$run/module-sim.log" &
for _ in $(seq 50); do
  [ -s "$run/module-sim.port" ] && break
  sleep 0.1
done
ln -sfn "$(cat "$run/module-sim.port")" "$run/module.tty"

ini="$run/tovak.ini"
if [ ! -e "$ini" ]; then
  # The settings' defaults, but with the request number the simulator
  # answers with its data.
  printf '1,cz,1,4,1,1\r\nTXT8 ,TVX12,\r\n\r\nsteptyps=aaaaaaaaaaaaaaaa\r\n' >"$ini"
fi
if ! grep -q '^com1=' "$ini"; then
  # Device lines are read after the step types only.
  grep -q '^steptyps=' "$ini" || printf 'steptyps=aaaaaaaaaaaaaaaa\r\n' >>"$ini"
  printf 'com1=%s\r\n' "$run/module.tty" >>"$ini"
fi
