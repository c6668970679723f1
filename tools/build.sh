#!/usr/bin/env bash
# One step from a fresh checkout to built programs and tests:
#   tools/build.sh [BUILD_DIR] [extra cmake arguments...]
# Installs missing packages, fetches Dear ImGui (once), configures and builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
shift || true
"$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
# A bare --parallel ignores CMAKE_BUILD_PARALLEL_LEVEL: pass it on when it is set.
cmake --build "$build" --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:+"$CMAKE_BUILD_PARALLEL_LEVEL"}
