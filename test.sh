#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the display-free parts
# again with sanitizers and runs their tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=${VORNIC_JOBS:-$(nproc)}   # VORNIC_JOBS caps build and test parallelism on a shared machine
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"

export QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1 VORNIC_HEADLESS_DIALOGS=1
xvfb-run -a -s "-screen 0 1920x1200x24" \
  ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIC_NONGUI_ONLY=ON -DVORNIC_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600
