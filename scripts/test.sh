#!/usr/bin/env bash
# Installs what the tests need, builds KIVO and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake g++ libgtest-dev ghostscript libfreetype-dev pkg-config
scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
