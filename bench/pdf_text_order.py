#!/usr/bin/env python3
"""How much of a -tp document's text a PDF reader gets back in order.

Usage: pdf_text_order.py SOURCE.utf8 DOCUMENT.ps EXTRACTED.txt [PAPER_WIDTH]

SOURCE.utf8 is the text KIVO set (in UTF-8), DOCUMENT.ps the fixed-mode -tp
document KIVO made of it, EXTRACTED.txt what `pdftotext -enc UTF-8` gives
for the PDF that `ps2pdf` makes of the document. Prints, for the Chinese
characters of the source and for the visible ASCII characters the document
draws on the paper (each "s X Y b (c) c r" whose cell ends within
PAPER_WIDTH, default 612), how many of them the extracted text has in the
same order: the length of the longest common subsequence (GNU diff on one
character a line). The typographic quotes the standard encoding draws for
' and ` count as those characters.

For example, on the benchmark corpus:
    build-release/kivo -tp -cd -fs 12 -fc3 bkai00mp corpus-1.big5 > c.ps
    ps2pdf c.ps c.pdf && pdftotext -enc UTF-8 c.pdf c.txt
    bench/pdf_text_order.py corpus-1.utf8 c.ps c.txt
"""
import os
import re
import subprocess
import sys
import tempfile


def cjk(c):
    o = ord(c)
    return 0x3400 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF or o >= 0x20000


def in_order(a, b, name):
    with tempfile.TemporaryDirectory() as tmp:
        pa, pb = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        with open(pa, "w", encoding="utf-8") as f:
            f.write("\n".join(a) + "\n")
        with open(pb, "w", encoding="utf-8") as f:
            f.write("\n".join(b) + "\n")
        diff = subprocess.run(["diff", "-d", pa, pb], capture_output=True, text=True).stdout
    lost = sum(1 for line in diff.split("\n") if line.startswith("< "))
    print("%s: %d of %d in order (%.3f%%)" % (name, len(a) - lost, len(a),
                                             100.0 * (len(a) - lost) / max(len(a), 1)))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source = open(sys.argv[1], encoding="utf-8").read()
    document = open(sys.argv[2], "rb").read().decode("latin-1")
    text = open(sys.argv[3], encoding="utf-8", errors="replace").read()
    width = float(sys.argv[4]) if len(sys.argv) > 4 else 612.0
    text = text.replace("\u2019", "'").replace("\u2018", "`")
    drawn = []
    for m in re.finditer(r"s (-?[\d.]+) (-?[\d.]+) b \(((?:\\.|[^\\)])*)\) c r", document):
        ch = re.sub(r"\\(.)", r"\1", m.group(3))
        if len(ch) == 1 and 0x21 <= ord(ch) <= 0x7E and float(m.group(1)) + 3.5 <= width:
            drawn.append(ch)
    in_order([c for c in source if cjk(c)], [c for c in text if cjk(c)], "Chinese")
    in_order(drawn, [c for c in text if 0x21 <= ord(c) <= 0x7E], "ASCII on the paper")


if __name__ == "__main__":
    main()
