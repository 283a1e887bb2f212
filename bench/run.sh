#!/usr/bin/env bash
# Builds paledit and the terminal benchmark, then prints its measurements beside their goals;
# then the time palload takes to make a palette from a 24-megapixel picture.
# A measurement, not a test: it reports, and fails only when it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmark is built with the tests (it reads paledit through their pseudo-terminal), so
# it needs their packages, and a build folder that ./run.sh made without tests gets them.
scripts/install-deps.sh build test
build=${BUILD_DIR:-build}
# Timings mean something only for an optimised build without sanitizers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALEDIT_SANITIZE=OFF \
  -DPALEDIT_TESTS=ON >/dev/null
cmake --build "$build" --target paledit terminal_bench picture_bench >/dev/null
"$build/terminal_bench" "$build/paledit"
bench/syscalls_per_key.py "$build/paledit"
echo
"$build/picture_bench"
