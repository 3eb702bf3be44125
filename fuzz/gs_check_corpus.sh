#!/usr/bin/env bash
# The interpreter check of fuzzed documents: runs the built kivo on text or
# grammar fuzz inputs (the target's case: the switches and the text, the
# fixed fonts and picture beside it) and hands every document of a run that
# ended with status 0 to Ghostscript, which must read it to its end: the
# marker printed after the document must appear, and nothing else. Texts
# that may pass PostScript of their own (@ip, or @if of any file but the
# fixed picture pic.eps) are left out.
#
# Usage: [CASE_KIND=grammar] fuzz/gs_check_corpus.sh BUILD_DIR [MAX_INPUTS] CORPUS_DIR...
#   CASE_KIND: the case the inputs are for, text (the default) or grammar.
#   BUILD_DIR holds kivo and kivo_fuzz_case (a normal build with tests on).
# Prints the counts; exits 1 when any document failed, and copies each
# failing input to $GS_CHECK_FAILED (default ./gs-check-failed).
set -euo pipefail
# KIVO with its built-in defaults: no user control file.
export KIVO_NO_RC=1
build="$(cd "$1" && pwd)"
shift
max=3000
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then max="$1"; shift; fi
failed_dir="${GS_CHECK_FAILED:-$PWD/gs-check-failed}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# (head reads from a file: from a pipe, sort could die of SIGPIPE when the
# list is longer than the pipe holds, and pipefail would end the check.)
find "$@" -maxdepth 1 -type f | sort > "$work/all"
head -n "$max" "$work/all" > "$work/inputs"

# One input: prints "skip", "screen", "ok", "status N" or "error".
check_one() {
  local input="$1" build="$2" failed_dir="$3"
  local dir
  dir="$(mktemp -d "$work/case.XXXXXX")"
  local rc=0
  "$build/kivo_fuzz_case" "$kind" "$input" "$dir" > "$dir/args" || rc=$?
  if [ "$rc" -eq 2 ]; then echo skip; rm -rf "$dir"; return; fi
  [ "$rc" -eq 0 ] || { echo "tool failed on $input" >&2; echo error; return; }
  mapfile -t args < "$dir/args"
  local status=0
  (cd "$dir" && timeout 20 "$build/kivo" "${args[@]}" > doc.ps 2> err.txt) || status=$?
  if [ "$status" -ne 0 ]; then echo "status $status"; rm -rf "$dir"; return; fi
  # A help screen is no document.
  if [ "$(head -c 4 "$dir/doc.ps")" != "%!PS" ]; then echo screen; rm -rf "$dir"; return; fi
  local said
  said="$(cd "$dir" && timeout 60 gs -dSAFER -dNODISPLAY -dNOPAUSE -dBATCH -q doc.ps \
          -c '(ENDMARK) = flush' 2>&1 < /dev/null || true)"
  if [ "$said" = "ENDMARK" ]; then
    echo ok
    rm -rf "$dir"
  else
    mkdir -p "$failed_dir"
    cp "$input" "$failed_dir/"
    printf '%s\n%s\n' "$input" "$said" | head -n 20 >&2
    echo error
    rm -rf "$dir"
  fi
}
export -f check_one
export work
export kind="${CASE_KIND:-text}"

jobs="$(nproc)"
xargs -a "$work/inputs" -d '\n' -P "$jobs" -I{} bash -c 'check_one "$1" "$2" "$3"' _ {} \
  "$build" "$failed_dir" > "$work/verdicts"

inputs=$(wc -l < "$work/inputs")
skipped=$(grep -c '^skip$' "$work/verdicts" || true)
checked=$(grep -c '^ok$\|^error$' "$work/verdicts" || true)
errors=$(grep -c '^error$' "$work/verdicts" || true)
others=$(grep -c '^status' "$work/verdicts" || true)
screens=$(grep -c '^screen$' "$work/verdicts" || true)
echo "inputs run: $inputs, passing PostScript of their own (left out): $skipped," \
     "ended with a non-zero status: $others, help screens: $screens," \
     "documents checked: $checked, errors: $errors"
[ "$errors" -eq 0 ]
