#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz and runs each target for
# FUZZ_SECONDS (default 60) of wall time on top of a copy of its committed
# corpus (fuzz/corpus/TARGET and fuzz/regression/TARGET); they run side by
# side, one process each. Then checks the documents of the inputs found
# (fuzz/gs_check_corpus.sh, with the kivo of BUILD_DIR, default build): each
# PDF with qpdf, each PostScript document with Ghostscript. Fails on any
# crash, hang, leak, sanitizer report, qpdf complaint or interpreter error;
# what failed is kept in build-fuzz/out/.
#
# Usage: scripts/fuzz.sh [TARGET...]   (TARGET: font, text, eps, grammar)
set -euo pipefail
# KIVO with its built-in defaults: no user control file.
export KIVO_NO_RC=1
cd "$(dirname "$0")/.."
root="$PWD"
scripts/deps.sh clang libclang-rt-14-dev ghostscript qpdf
seconds="${FUZZ_SECONDS:-60}"
build_dir="${BUILD_DIR:-build}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(font text eps grammar)

CXX="${FUZZ_CXX:-clang++}" cmake -S . -B build-fuzz -DKIVO_FUZZ=ON -DKIVO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

out="$root/build-fuzz/out"
rm -rf "$out"
# The targets' scratch directories (one per fuzzing process) stay inside.
mkdir -p "$out/tmp"
export TMPDIR="$out/tmp"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus" "$out/$t/artifacts"
  cp fuzz/corpus/"$t"/* "$out/$t/corpus/"
  cp fuzz/regression/"$t"/* "$out/$t/corpus/" 2>/dev/null || true
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  (cd "$out/$t" && "$root/build-fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 "${dict[@]}" \
     -artifact_prefix="$out/$t/artifacts/" corpus > log.txt 2>&1) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -E '^#[0-9]+.*DONE' "$out/$t/log.txt" | tail -n 1)"
  else
    echo "fuzz_$t FAILED; log in $out/$t/log.txt, inputs in $out/$t/artifacts:" >&2
    grep -E 'ERROR|SUMMARY|runtime error' "$out/$t/log.txt" | head -n 5 >&2 || true
    ls "$out/$t/artifacts" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1

for kind in text grammar font eps; do
  [[ " ${targets[*]} " == *" $kind "* ]] || continue
  if [ -x "$build_dir/kivo" ] && [ -x "$build_dir/kivo_fuzz_case" ]; then
    CASE_KIND="$kind" GS_CHECK_FAILED="$out/gs-check-failed/$kind" \
      fuzz/gs_check_corpus.sh "$build_dir" "${GS_CHECK_MAX:-1000}" "$out/$kind/corpus"
  else
    echo "No $build_dir/kivo_fuzz_case: build with scripts/build.sh for the interpreter check" >&2
    exit 1
  fi
done
