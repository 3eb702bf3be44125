#!/usr/bin/env bash
# Builds KIVO and converts the bundled samples into PostScript, PDF and PNG.
# The PDFs of -o are KIVO's own (no Ghostscript); Ghostscript draws the PNG
# pages and makes the one PDF of the -tp pipeline.
set -euo pipefail
# KIVO with its built-in defaults: no user control file.
export KIVO_NO_RC=1
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake g++ pkg-config libfontconfig-dev libharfbuzz-dev libdeflate-dev libfreetype-dev ghostscript \
  fonts-arphic-bkai00mp fonts-arphic-bsmi00lp fonts-noto-cjk fonts-urw-base35
KIVO_TESTS=OFF scripts/build.sh
mkdir -p out
kivo="$PWD/build/kivo"
render() {  # render NAME: out/NAME.ps to out/NAME-<page>.png
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 \
     -dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA \
     -o "out/$1-%d.png" "out/$1.ps"
}
# Chinese font 3 is AR PL KaitiM Big5 and font 4 AR PL Mingti2L Big5, from
# Debian's fonts-arphic-bkai00mp and fonts-arphic-bsmi00lp packages; KIVO
# finds them through the system's font list. The sample's picture is read
# from the samples folder, so KIVO runs there.
(cd samples && "$kivo" -fc3 bkai00mp -fc4 bsmi00lp sample.txt) > out/sample.ps
render sample
# The same as a PDF of KIVO's own: its fonts embedded as subsets. (It says
# at the end what a PDF cannot hold: the sample's @ip and its pictures.)
(cd samples && "$kivo" -fc3 bkai00mp -fc4 bsmi00lp -o ../out/sample.pdf sample.txt)
# The PDF of the PostScript pipeline: -tp draws the Chinese glyphs through
# fonts, which ps2pdf makes a small, searchable PDF of.
(cd samples && "$kivo" -tp -fc3 bkai00mp -fc4 bsmi00lp sample.txt) > out/sample-tp.ps
ps2pdf out/sample-tp.ps out/sample-tp.pdf
# The same with Noto Sans and Serif CJK TC (OpenType, CFF outlines), named by
# their families.
(cd samples && "$kivo" -fc3 "Noto Sans CJK TC" -fc4 "Noto Serif CJK TC" sample.txt) \
  > out/sample-noto.ps
render sample-noto
(cd samples && "$kivo" -fc3 "Noto Sans CJK TC" -fc4 "Noto Serif CJK TC" -o ../out/sample-noto.pdf \
  sample.txt)
# The same sample in UTF-8 (found as such from its bytes): the same pages.
(cd samples && "$kivo" -fc3 bkai00mp -fc4 bsmi00lp sample.utf8.txt) > out/sample-utf8.ps
render sample-utf8
# The sample set vertically: columns from the right, in KIVO's own PDF.
(cd samples && "$kivo" -tv -fc3 bkai00mp -fc4 bsmi00lp -o ../out/sample-vertical.pdf sample.txt)
"$kivo" -fc3 bkai00mp samples/english.txt > out/english.ps
render english
"$kivo" -fc3 bkai00mp -o out/english.pdf samples/english.txt
echo "Wrote out/sample.ps and out/sample-*.png; out/sample.pdf, KIVO's own PDF (-o, no Ghostscript);" \
  "out/sample-tp.pdf (-tp through ps2pdf); out/sample-noto.* (Noto CJK; its PDF by -o);" \
  "out/sample-utf8.* (from the UTF-8 sample); out/sample-vertical.pdf (-tv);" \
  "out/english.* (its PDF by -o)"
