#!/usr/bin/env bash
# Installs what building and running the IDE needs when it is missing, builds the IDE and
# vornic-run with what they load (the sound module, charset.png), and starts the IDE
# (optionally on a file). ./test.sh installs and builds the rest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh run
# The tests stay in the build once what they need is installed, so that ./test.sh and this
# share one build folder without configuring it back and forth.
tests=OFF
if ./scripts/install-deps.sh --check all; then tests=ON; fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_TESTS=$tests >/dev/null
cmake --build build/release -j "$(nproc)" --target vornicmobile vornic-run
exec build/release/ide/vornicmobile "$@"
