#!/usr/bin/env bash
# Installs what is missing, builds, and starts paledit in this terminal.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target paledit
exec build/paledit
