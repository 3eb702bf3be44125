#!/usr/bin/env bash
# Builds KIVO into build/kivo (and the tests, unless KIVO_TESTS=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
type="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$type" -DKIVO_TESTS="${KIVO_TESTS:-ON}" >/dev/null
cmake --build build -j"$(nproc)"
