#!/usr/bin/env bash
# scripts/fuzz.sh TARGET SECONDS [RUNS]
# Builds the fuzz targets (clang's libFuzzer with the address and undefined-behaviour
# sanitizers, in build/fuzz) and runs TARGET for at most SECONDS. The corpus grows in
# build/fuzz/corpus/TARGET from seeds: the BASIC scripts in tests/ or the image fixtures.
# With RUNS the run has a fixed size, as the test suite runs it: seed 1, the seeds alone as the
# corpus, and at most RUNS inputs. Exits non-zero on any finding, which is kept in
# build/fuzz/findings/TARGET/.
#   Targets: compile run stream files png jpeg
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(compile run stream files png jpeg)
if [ $# -lt 2 ] || [ $# -gt 3 ] || [[ ! " ${targets[*]} " == *" $1 "* ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [RUNS]   (TARGET: ${targets[*]})" >&2
  exit 64
fi
target=$1 seconds=$2 runs=${3:-}

jobs=${VORNIC_JOBS:-$(nproc)}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DVORNIC_NONGUI_ONLY=ON -DVORNIC_SANITIZE=ON -DVORNIC_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target vornic_fuzzers >/dev/null

# Seeds: programs for the targets that take a program, a file's bytes of every kind for the
# file library, and the decoders' own fixtures.
seeds=$build/seeds/$target
rm -rf "$seeds" && mkdir -p "$seeds/basic"
find tests -type f \( -name '*.vrnm' -o -name '*.inc' \) -print0 |
  while IFS= read -r -d '' f; do cp "$f" "$seeds/basic/$(echo "$f" | tr '/' '_')"; done
"$build/fuzz/vornic-fuzz-seeds" "$seeds"
case $target in
  compile | run | stream) from=("$seeds/basic") ;;
  files) from=("$seeds/basic" "$seeds/png" "$seeds/jpeg") ;;
  *) from=("$seeds/$target") ;;
esac

findings=$build/findings/$target
mkdir -p "$findings"
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -close_fd_mask=3
         -artifact_prefix="$findings/" -print_final_stats=1)
if [ -n "$runs" ]; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  options+=(-seed=1 -runs="$runs")
else
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
fi
# A program's input$ reads nothing; what programs and decoders print is dropped.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/fuzz-$target" "${options[@]}" "$corpus" "${from[@]}" </dev/null
