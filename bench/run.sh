#!/usr/bin/env bash
# Times each BASIC program of bench/programs through vornic-run (with the fused run form, and
# plain-only) and its Lua 5.4 twin, the median of three runs each, and prints the ratio to Lua
# and their geometric mean; then times the compiler on a generated 100000-line program.
#   bench/run.sh [path/to/vornic-run]      (default: the newest build/*/vornic-run)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runner="${1:-}"
if [ -z "$runner" ]; then
  runner=$(ls -t "$here"/../build/*/vornic-run 2>/dev/null | head -1 || true)
fi
[ -x "$runner" ] || { echo "vornic-run not found; build the target vornic-run first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/install-deps.sh)" >&2; exit 1; }

# No sound device is wanted: opening one would be timed with every program.
export SDL_AUDIODRIVER=dummy

now() { date +%s%N; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.3f", n / 1e9 }'; }
# median COMMAND...: runs it three times; took is the median time in ns, out the output.
median() {
  local times=() t0 t1
  for _ in 1 2 3; do
    t0=$(now); out=$("$@"); t1=$(now)
    times+=($((t1 - t0)))
  done
  took=$(printf "%s\n" "${times[@]}" | sort -n | sed -n 2p)
}

echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-12s %10s %10s %10s %8s  %s\n" program vornic plain lua ratio result
logsum=0
count=0
for program in "$here"/programs/*.vrnm; do
  name=$(basename "$program" .vrnm)
  twin="$here/programs/$name.lua"
  [ -f "$twin" ] || continue
  median "$runner" --max-steps 40000000000 "$program"; v=$took vout=$out
  median "$runner" --plain --max-steps 40000000000 "$program"; p=$took pout=$out
  median lua5.4 "$twin"; l=$took lout=$out
  if [ "$vout" = "$lout" ] && [ "$pout" = "$lout" ]; then same="same"; else same="differs: $vout / $pout / $lout"; fi
  ratio=$(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.2f", a / b }')
  logsum=$(awk -v s="$logsum" -v r="$ratio" 'BEGIN { print s + log(r) }')
  count=$((count + 1))
  printf "%-12s %10s %10s %10s %8s  %s\n" "$name" "$(seconds "$v")" "$(seconds "$p")" "$(seconds "$l")" "$ratio" "$same"
done
awk -v s="$logsum" -v n="$count" 'BEGIN { printf "geometric mean of the ratios: %.2f\n", exp(s / n) }'

big=$(mktemp --suffix=.vrnm)
trap 'rm -f "$big"' EXIT
lua5.4 "$here/programs/gencompile.lua" > "$big"
# Stopped at its first instruction: the time is reading, merging and compiling.
median sh -c "\"$runner\" --max-steps 1 \"$big\" > /dev/null 2>&1 || true"
echo "compile of a generated $(wc -l < "$big")-line program: $(seconds "$took") s"
