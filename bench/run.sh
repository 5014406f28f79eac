#!/usr/bin/env bash
# Times each BASIC program of bench/programs through vornic-run (with the fused run form, and
# plain-only) and its Lua 5.4 twin and prints the ratio to Lua and their geometric mean; then
# times the compiler on a generated 100000-line program.
# The machine this runs on is shared and its speed swings within minutes: the three runs of a
# program are taken in turns, five rounds, and each keeps its fastest round (the one least
# disturbed by others), so that a slow spell weighs on all three alike.
#   bench/run.sh [path/to/vornic-run]      (default: build/release/vornic-run)
#   BENCH_ROUNDS=n bench/run.sh            (rounds per program, default 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runner="${1:-}"
# The release build by default: ./test.sh builds the sanitizer one after it, and timing that
# would measure the sanitizers.
runner="${runner:-$here/../build/release/vornic-run}"
[ -x "$runner" ] || { echo "vornic-run not found at $runner; build the target vornic-run first (./run.sh)" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (scripts/install-deps.sh)" >&2; exit 1; }
rounds="${BENCH_ROUNDS:-5}"

# No sound device is wanted: opening one would be timed with every program.
export SDL_AUDIODRIVER=dummy

now() { date +%s%N; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.3f", n / 1e9 }'; }
# timed COMMAND...: runs it once; took is its time in ns, out its output.
timed() {
  local t0 t1
  t0=$(now); out=$("$@"); t1=$(now)
  took=$((t1 - t0))
}
smaller() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), fastest of $rounds interleaved rounds"
printf "%-12s %10s %10s %10s %8s  %s\n" program vornic plain lua ratio result
logsum=0
count=0
for program in "$here"/programs/*.vrnm; do
  name=$(basename "$program" .vrnm)
  twin="$here/programs/$name.lua"
  [ -f "$twin" ] || continue
  v="" p="" l="" same="same"
  for _ in $(seq "$rounds"); do
    timed "$runner" --max-steps 40000000000 "$program"; v=$(smaller "$v" "$took"); vout=$out
    timed "$runner" --plain --max-steps 40000000000 "$program"; p=$(smaller "$p" "$took"); pout=$out
    timed lua5.4 "$twin"; l=$(smaller "$l" "$took"); lout=$out
    if [ "$vout" != "$lout" ] || [ "$pout" != "$lout" ]; then same="differs: $vout / $pout / $lout"; fi
  done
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
c=""
for _ in $(seq "$rounds"); do
  timed sh -c "\"$runner\" --max-steps 1 \"$big\" > /dev/null 2>&1 || true"; c=$(smaller "$c" "$took")
done
echo "compile of a generated $(wc -l < "$big")-line program: $(seconds "$c") s"
echo "load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
