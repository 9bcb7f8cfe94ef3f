#!/usr/bin/env bash
# Runs the benchmarks: the micro benchmarks, when built, and the
# whole-process measurements of the real binary.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -x "$build/bench/micro_bench" ]; then
  "$build/bench/micro_bench"
fi
python3 "$root/bench/terminal_cost.py" "$build/tovak" "editor without a file"
big=$(mktemp)
python3 -c "import sys; sys.path.insert(0, '$root/bench'); import compile_speed as c; \
s = c.generate(40000); open('$big', 'wb').write(s[:s.rfind(chr(13) + chr(10)) + 2].encode())"
python3 "$root/bench/terminal_cost.py" "$build/tovak" "editor on a 40000-byte file" "$big"
rm -f "$big"
python3 "$root/bench/menu_cost.py" "$build/tovak"
python3 "$root/bench/compile_speed.py" "$build/tovak"
python3 "$root/bench/link_speed.py" "$build/tovak"
