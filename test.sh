#!/usr/bin/env bash
# Installs what is missing (the IDE's packages and the tools the tests use), builds every
# target, and runs every test; then builds the display-free parts again with sanitizers and
# runs their tests, and the graphics, sprite and OpenGL ES library tests in a real window with
# sanitizers too, and the Windows builder's resource writer; last, a short run of every fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=${VORNIC_JOBS:-$(nproc)}   # VORNIC_JOBS caps build and test parallelism on a shared machine
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs"

# The tests that open windows share one X server of the suite's own.
export QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1 VORNIC_HEADLESS_DIALOGS=1
./scripts/with-xvfb.sh \
  ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIC_NONGUI_ONLY=ON -DVORNIC_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600

# The programs that hand arrays to GL and read pixels back, under the sanitizers in a real
# window; the GL driver's own allocations are not ours, so leaks are not looked for.
cmake -S . -B build/asan-gl -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNIC_SANITIZE=ON >/dev/null
cmake --build build/asan-gl -j "$jobs" --target library_gl_tests
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./scripts/with-xvfb.sh \
  ctest --test-dir build/asan-gl --output-on-failure -j "$jobs" --timeout 600 -R '^(GLES|Graphics|SpriteGL)'

# The resource writer reads the player's bytes as they come: its tests on damaged images
# under the sanitizers.
cmake --build build/asan-gl -j "$jobs" --target windows_tests
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan-gl --output-on-failure -j "$jobs" --timeout 600 -R 'PeResource'

# Every fuzz target for a short run of a fixed size (seed 1, 3000 inputs, at most 2 minutes);
# a finding fails the suite and is kept in build/fuzz/findings/.
for target in compile run stream files png jpeg; do
  if ! ./scripts/fuzz.sh "$target" 120 3000 >"build/fuzz-$target.log" 2>&1; then
    tail -n 80 "build/fuzz-$target.log"
    echo "fuzz target $target found a fault: build/fuzz/findings/$target/" >&2
    exit 1
  fi
done
