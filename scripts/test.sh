#!/usr/bin/env bash
# Installs what the tests need, builds KIVO and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake g++ pkg-config libfontconfig-dev libgtest-dev ghostscript libfreetype-dev \
  fonts-arphic-bkai00mp fonts-arphic-bsmi00lp fonts-arphic-ukai fonts-arphic-uming poppler-utils
scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
