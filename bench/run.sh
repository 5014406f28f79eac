#!/usr/bin/env bash
# Times each BASIC program of bench/programs through vornic-run and its Lua 5.4 twin, and
# prints the time ratio; then times the compiler on a generated 100000-line program.
#   bench/run.sh [path/to/vornic-run]      (default: the newest build/*/vornic-run)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runner="${1:-}"
if [ -z "$runner" ]; then
  runner=$(ls -t "$here"/../build/*/vornic-run 2>/dev/null | head -1 || true)
fi
[ -x "$runner" ] || { echo "vornic-run not found; build the target vornic-run first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/install-deps.sh)" >&2; exit 1; }

now() { date +%s%N; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.3f", n / 1e9 }'; }

printf "%-12s %10s %10s %8s  %s\n" program vornic lua ratio result
for program in "$here"/programs/*.vrnm; do
  name=$(basename "$program" .vrnm)
  twin="$here/programs/$name.lua"
  [ -f "$twin" ] || continue
  t0=$(now); out=$("$runner" --max-steps 4000000000 "$program"); t1=$(now)
  lua=$(lua5.4 "$twin"); t2=$(now)
  v=$((t1 - t0)); l=$((t2 - t1))
  [ "$out" = "$lua" ] && same="same" || same="differs: $out / $lua"
  printf "%-12s %10s %10s %8s  %s\n" "$name" "$(seconds $v)" "$(seconds $l)" \
    "$(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.1f", a / b }')" "$same"
done

big=$(mktemp --suffix=.vrnm)
trap 'rm -f "$big"' EXIT
lua5.4 "$here/programs/gencompile.lua" > "$big"
# Stopped at its first instruction: the time is reading, merging and compiling.
t0=$(now); "$runner" --max-steps 1 "$big" > /dev/null 2>&1 || true; t1=$(now)
echo "compile of a generated $(wc -l < "$big")-line program: $(seconds $((t1 - t0))) s"
