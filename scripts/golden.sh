#!/usr/bin/env bash
# Remakes the golden documents in tests/golden/ from the current build, for
# a change that is meant to change documents: builds KIVO and its tests,
# runs the golden cases with KIVO_GOLDEN_UPDATE=1 (which writes the files
# instead of comparing them) and shows what changed. Commit the files on
# their own, saying which documents changed and why.
set -euo pipefail
export KIVO_NO_RC=1
cd "$(dirname "$0")/.."
scripts/build.sh
KIVO_GOLDEN_UPDATE=1 build/kivo_e2e_tests --gtest_filter='Runs/Golden.*:Regressions/GoldenFuzz.*' \
  --gtest_brief=1
git status --short tests/golden
