#!/usr/bin/env bash
# Installs what the tests need, builds KIVO and runs every test.
set -euo pipefail
# KIVO with its built-in defaults: no user control file.
export KIVO_NO_RC=1
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake g++ pkg-config libfontconfig-dev libharfbuzz-dev libdeflate-dev zlib1g-dev libgtest-dev ghostscript libfreetype-dev \
  fonts-arphic-bkai00mp fonts-arphic-bsmi00lp fonts-arphic-ukai fonts-arphic-uming \
  fonts-cwtex-ming fonts-cwtex-kai fonts-wqy-zenhei fonts-wqy-microhei fonts-noto-cjk \
  poppler-utils python3-fonttools psutils maint-guide-zh-tw debian-reference-zh-tw manpages-zh unicode-data \
  man-db bsdextrautils w3m \
  qpdf mupdf-tools fonts-urw-base35 \
  cups cups-filters cups-client libcups2-dev
scripts/build.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd build
ctest --output-on-failure -j"$(nproc)" | tee "$log"

# The whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report fails the test that caused it.
cd ..
cmake -S . -B build-sanitize -DKIVO_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$(nproc)") \
  | tee -a "$log"

# Each fuzz target for 60 seconds on top of its corpus, then qpdf and
# Ghostscript on the documents of the inputs found.
FUZZ_SECONDS=60 scripts/fuzz.sh

# One closing line for both suites: "N passed, N failed".
awk '/tests passed, [0-9]+ tests failed out of/ {
       total += $NF; failed += $(NF-5) }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$log"
