#!/usr/bin/env python3
# Writes src/typeset/zero_width.inc: the ranges of code points that take no
# cell in a text (combining marks, general categories Mn and Me, which hold
# the variation selectors; the zero-width space, non-joiner and joiner; the
# byte-order mark met in mid-text), from Python's Unicode database.
#
#   python3 scripts/make_zero_width_table.py > src/typeset/zero_width.inc
import sys
import unicodedata

EXTRA = {0x200B, 0x200C, 0x200D, 0xFEFF}


def zero_width(cp):
    return unicodedata.category(chr(cp)) in ("Mn", "Me") or cp in EXTRA


ranges = []
start = None
for cp in range(0x110001):
    if cp <= 0x10FFFF and zero_width(cp):
        if start is None:
            start = cp
    elif start is not None:
        ranges.append((start, cp - 1))
        start = None

out = sys.stdout
out.write("// Made by scripts/make_zero_width_table.py from Unicode %s: the code points\n"
          "// that take no cell, as first and last of each range, in rising order.\n"
          % unicodedata.unidata_version)
for i in range(0, len(ranges), 4):
    out.write(" ".join("{0x%X, 0x%X}," % r for r in ranges[i:i + 4]) + "\n")
