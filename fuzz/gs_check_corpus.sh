#!/usr/bin/env bash
# The interpreter check of fuzzed documents: runs the built kivo on fuzz
# inputs (the target's case: the switches and the text, the fixed fonts and
# picture beside it, or the input's font or picture) and checks every
# document. A PDF (which an input chooses with its bit of -of pdf) goes to
# `qpdf --check`, which must exit 0 with nothing on standard error, whatever
# the run's status (a run that stops after its first page began still ends
# its PDF). A PostScript document of a run that ended with status 0 goes to
# Ghostscript, which must read it to its end: the marker printed after the
# document must appear, and nothing else. PostScript documents of texts
# that may pass PostScript of their own (@ip, or @if of any file but the
# fixed picture pic.eps), and of pictures Ghostscript refuses alone (after
# a line of PostScript, as a document holds them), are
# left out.
#
# Usage: [CASE_KIND=KIND] fuzz/gs_check_corpus.sh BUILD_DIR [MAX_INPUTS] CORPUS_DIR...
#   CASE_KIND: the target the inputs are for: text (the default), grammar,
#   font or eps.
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

# "" when Ghostscript reads the file in the current directory to its end.
gs_says() {
  local said
  said="$(timeout 60 gs -dSAFER -dNODISPLAY -dNOPAUSE -dBATCH -q "$1" \
          -c '(ENDMARK) = flush' 2>&1 < /dev/null || true)"
  [ "$said" = "ENDMARK" ] || printf '%s\n' "${said:-(nothing, not even the marker)}"
}

# "" when qpdf has nothing to say of the PDF in the current directory.
qpdf_says() {
  local status=0
  timeout 60 qpdf --check "$1" > qpdf.out 2> qpdf.err < /dev/null || status=$?
  if [ "$status" -ne 0 ] || [ -s qpdf.err ]; then
    echo "qpdf --check: status $status"
    cat qpdf.err qpdf.out
  fi
}

# One input: prints "skip", "screen", "ok ps", "ok pdf", "status N",
# "error ps", "error pdf" or "error".
check_one() {
  local input="$1" build="$2" failed_dir="$3"
  local dir
  dir="$(mktemp -d "$work/case.XXXXXX")"
  local rc=0
  "$build/kivo_fuzz_case" "$kind" "$input" "$dir" > "$dir/args" || rc=$?
  [ "$rc" -eq 0 ] || [ "$rc" -eq 2 ] || { echo "tool failed on $input" >&2; echo error; return; }
  mapfile -t args < "$dir/args"
  local status=0
  local stdin=/dev/null
  [ -f "$dir/stdin.txt" ] && stdin="$dir/stdin.txt"
  (cd "$dir" && cat "$stdin" | timeout 20 "$build/kivo" "${args[@]}" > doc.out 2> err.txt) ||
    status=$?
  local format said=""
  if [ "$(head -c 5 "$dir/doc.out")" = "%PDF-" ] && [ "$status" -le 1 ]; then
    format=pdf
    mv "$dir/doc.out" "$dir/doc.pdf"
    said="$(cd "$dir" && qpdf_says doc.pdf)"
  else
    if [ "$status" -ne 0 ]; then echo "status $status"; rm -rf "$dir"; return; fi
    # A help screen is no document.
    if [ "$(head -c 4 "$dir/doc.out")" != "%!PS" ]; then echo screen; rm -rf "$dir"; return; fi
    # The picture is judged as the document holds it, after a line of
    # PostScript: Ghostscript passes over stray bytes at the very start of
    # a file, but not in the middle of one.
    if [ "$kind" = eps ]; then
      { printf '%%!PS\n'; cat "$dir/x.eps"; } > "$dir/alone.ps"
    fi
    if [ "$rc" -eq 2 ] || { [ "$kind" = eps ] && [ -n "$(cd "$dir" && gs_says alone.ps)" ]; }; then
      echo skip
      rm -rf "$dir"
      return
    fi
    format=ps
    mv "$dir/doc.out" "$dir/doc.ps"
    said="$(cd "$dir" && gs_says doc.ps)"
  fi
  if [ -z "$said" ]; then
    echo "ok $format"
  else
    mkdir -p "$failed_dir"
    cp "$input" "$failed_dir/"
    printf '%s (%s)\n%s\n' "$input" "$format" "$said" | head -n 20 >&2
    echo "error $format"
  fi
  rm -rf "$dir"
}
export -f check_one gs_says qpdf_says
export work
export kind="${CASE_KIND:-text}"

jobs="$(nproc)"
xargs -a "$work/inputs" -d '\n' -P "$jobs" -I{} bash -c 'check_one "$1" "$2" "$3"' _ {} \
  "$build" "$failed_dir" > "$work/verdicts"

count() { grep -c "$1" "$work/verdicts" || true; }
inputs=$(wc -l < "$work/inputs")
echo "$kind inputs run: $inputs, passing PostScript of their own (left out): $(count '^skip$')," \
     "ended with a non-zero status: $(count '^status')," \
     "help screens: $(count '^screen$')," \
     "PostScript documents checked: $(count ' ps$'), PDF documents checked: $(count ' pdf$')," \
     "errors: $(count '^error')"
[ "$(count '^error')" -eq 0 ]
