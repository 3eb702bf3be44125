#!/usr/bin/env bash
# Builds KIVO and converts the bundled sample into PostScript, PDF and PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake g++ pkg-config libfontconfig-dev ghostscript fonts-arphic-bkai00mp
KIVO_TESTS=OFF scripts/build.sh
mkdir -p out
# Chinese font 3 is taken from Debian's AR PL KaitiM Big5 package.
build/kivo -fp /usr/share/fonts/truetype/arphic-bkai00mp -fc3 bkai00mp samples/english.txt > out/english.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 \
   -dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA \
   -o out/english-%d.png out/english.ps
ps2pdf out/english.ps out/english.pdf
echo "Wrote out/english.ps, out/english.pdf and out/english-*.png"
