#!/usr/bin/env bash
# KIVO's benchmark, in one command: installs what it needs (apt-get as root,
# otherwise it prints the command), builds KIVO in Release mode into
# build-release/, makes the corpus under bench/work/corpus/, runs every case
# and prints the table (kept in bench/work/results.md, raw runs in
# bench/work/results.json), then English text against enscript and the -tp
# document of the corpus (bench/english.py, kept in bench/work/english.md),
# then short runs, every Chinese font of the README's table beside paps and
# peak memory as the text grows (bench/startup_bench.py, kept in
# bench/work/startup.md).
#
#   bench/run.sh                 full run: 536 KB, 5.9 MB and 60 MB points
#   QUICK=1 bench/run.sh         smoke run: small points, 3 runs a figure
#   RUNS=7 bench/run.sh          runs a figure (median); default 5
#   CALLGRIND=1 bench/run.sh     adds instructions per input byte (valgrind)
#   STARTUP_ONLY=1 bench/run.sh  bench/startup_bench.py alone (some 2.5 minutes)
#
# More settings: PAPS_LARGE_RUNS (paps runs at points of 10 MB and more,
# default 3), TIMEOUT (seconds before a run is killed and shown as "> T s",
# default 900), GS_PAGES (pages for the Ghostscript per-page time, default 50),
# SIZES (Big5 byte targets of the points, the first one capping the text),
# KEEP_OUTPUT=1 (keep the large points' documents in bench/work/out/),
# SHORT_RUNS (rounds of the one-line document, default 21), MEM_RUNS (runs of
# each memory figure, default 3).
# PDF_BENCH=kivo (or ps2pdf, today's other way) adds KIVO's PDF against its
# PostScript and `kivo -tp | ps2pdf` (bench/pdf_bench.py, kept in
# bench/work/pdf.md).
set -euo pipefail
# KIVO with its built-in defaults: no user control file.
export KIVO_NO_RC=1
cd "$(dirname "$0")/.."

scripts/deps.sh build-essential cmake g++ python3 time libc-bin coreutils fontconfig \
  ghostscript paps enscript base-files fonts-arphic-bkai00mp fonts-arphic-ukai fonts-noto-cjk \
  fonts-arphic-bsmi00lp fonts-arphic-uming fonts-cwtex-ming fonts-cwtex-kai fonts-wqy-zenhei \
  fonts-wqy-microhei valgrind debian-reference-zh-tw maint-guide-zh-tw poppler-utils qpdf

if [ "${QUICK:-0}" = 1 ]; then
  export RUNS="${RUNS:-3}" GS_PAGES="${GS_PAGES:-10}"
  SIZES="${SIZES:-600000 1200000 2400000}"
else
  export RUNS="${RUNS:-5}"
  SIZES="${SIZES:-600000 6000000 60000000}"
fi
export QUICK="${QUICK:-0}"

echo "Building KIVO (Release) in build-release/" >&2
log=bench/work/build.log
mkdir -p bench/work
if ! { cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF &&
       cmake --build build-release -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "bench: the Release build failed (whole log in $log)" >&2
  exit 1
fi

# The font files, where the Debian packages put them.
bkai=$(dpkg -L fonts-arphic-bkai00mp | grep '/bkai00mp\.ttf$' | head -n 1)
ukai=$(dpkg -L fonts-arphic-ukai | grep '/ukai\.ttc$' | head -n 1)
noto=$(dpkg -L fonts-noto-cjk | grep '/NotoSansCJK-Regular\.ttc$' | head -n 1)

echo "Making the corpus in bench/work/corpus/" >&2
# shellcheck disable=SC2086  # SIZES is a list of numbers
python3 bench/make_corpus.py bench/work/corpus $SIZES >&2

if [ "${STARTUP_ONLY:-0}" != 1 ]; then
  python3 bench/bench.py --kivo build-release/kivo --work bench/work \
    --bkai "$bkai" --ukai "$ukai" --noto "$noto"

  # English text against enscript, and the -tp document of the corpus.
  python3 bench/english.py --kivo build-release/kivo --work bench/work --bkai "$bkai" \
    --corpus bench/work/corpus/corpus-1.big5
fi

# A one-line document, every font of the README's table beside paps, memory
# as the text grows; instructions per byte with CALLGRIND=1.
python3 bench/startup_bench.py --kivo build-release/kivo --work bench/work

if [ -n "${PDF_BENCH:-}" ] && [ "${STARTUP_ONLY:-0}" != 1 ]; then
  python3 bench/pdf_bench.py --kivo build-release/kivo --work bench/work --bkai "$bkai" \
    --noto "$noto" --pdf-from "$PDF_BENCH"
fi
