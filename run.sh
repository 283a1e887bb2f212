#!/usr/bin/env bash
# Installs what building and running need, builds paledit, colorbar and palload and the DOS
# programs, and starts paledit in this terminal. With --build-only it stops after building.
set -euo pipefail
cd "$(dirname "$0")"
case "${1-}" in
  "" | --build-only) ;;
  *)
    echo "usage: ./run.sh [--build-only]" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh build
# A build folder that ./test.sh made keeps its tests; a new one gets none, since their
# packages are not installed here.
configure=()
[ -f build/CMakeCache.txt ] || configure=(-DPALEDIT_TESTS=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
# The DOS programs come with their sizes in the 64 KB segment.
cmake --build build --target paledit colorbar palload paledit_com_size colorbar_com_size
[ "${1-}" = --build-only ] && exit 0
exec build/paledit
