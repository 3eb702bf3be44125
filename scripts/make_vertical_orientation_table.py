#!/usr/bin/env python3
# Writes src/typeset/vertical_orientation.inc: the Vertical_Orientation of
# UAX #50 (U upright, R turned, Tu and Tr transformed: upright or turned
# where the font has no vertical form), as ranges of code points whose
# class is not R, in rising order; every code point outside them is R.
# From Debian's unicode-data package, or the file given.
#
#   python3 scripts/make_vertical_orientation_table.py > src/typeset/vertical_orientation.inc
import re
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/VerticalOrientation.txt"
classes = {}
version = "?"
with open(path, encoding="utf-8") as f:
    for line in f:
        m = re.match(r"# VerticalOrientation-([0-9.]+)\.txt", line)
        if m:
            version = m.group(1)
        m = re.match(r"\s*(?:# @missing:\s*)?([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(U|R|Tu|Tr)\b", line)
        if not m or (line.startswith("#") and "@missing" not in line):
            continue
        first = int(m.group(1), 16)
        last = int(m.group(2) or m.group(1), 16)
        if "@missing" in line:
            if (first, last, m.group(3)) != (0, 0x10FFFF, "R"):
                sys.exit("unexpected default: " + line)
            continue
        for cp in range(first, last + 1):
            classes[cp] = m.group(3)

names = {"U": "upright", "Tu": "transformed_upright", "Tr": "transformed_turned"}
ranges = []
for cp in sorted(classes):
    c = classes[cp]
    if c == "R":
        continue
    if ranges and ranges[-1][1] == cp - 1 and ranges[-1][2] == c:
        ranges[-1][1] = cp
    else:
        ranges.append([cp, cp, c])

out = sys.stdout
out.write("// Made by scripts/make_vertical_orientation_table.py from Unicode %s's\n"
          "// VerticalOrientation.txt: the ranges whose class is not R (turned), as first,\n"
          "// last and class, in rising order.\n" % version)
for first, last, c in ranges:
    out.write("{0x%X, 0x%X, VerticalClass::%s},\n" % (first, last, names[c]))
