#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# ./test.sh --sanitizers runs them all again under ASan and UBSan (scripts/check-sanitizers).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --sanitizers ]; then
  shift
  exec ./scripts/check-sanitizers "$@"
fi
./scripts/setup
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" "$@"
