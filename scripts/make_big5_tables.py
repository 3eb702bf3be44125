#!/usr/bin/env python3
# Writes the encoding tables of src/base/big5_unicode.cc, from the C
# library's converters (glibc's iconv, called through ctypes one code at a
# time) and the ETen table src/base/eten_table.inc:
#
#   python3 scripts/make_big5_tables.py big5 > src/base/big5_table.inc
#   python3 scripts/make_big5_tables.py hkscs > src/base/hkscs_table.inc
#
# big5: for every code lead.trail (lead 81..FE, trail 40..7E or A1..FE):
#   - its code point: what the BIG5 converter gives as one character, else
#     what CP950 gives (in glibc CP950 is a name of BIG5, so the second
#     asking finds nothing the first did not); a private-use code point is
#     not a character to draw and leaves 0; in C6A1..C8FE the ETen
#     extension's character, where it has one, stands instead;
#   - its private-use code point: the one the converters gave, else, in
#     the user-defined area FA40..FEFE, Windows' U+E000 + 157 x (lead - FA)
#     + the trail's place in its row;
#   - and back, for every BMP code point, the lowest code whose code point
#     or private-use code point it is (A2CC and A451 both give U+5341: A2CC),
#     in blocks of 64 code points, each distinct block once.
# hkscs: for every code, the code points BIG5-HKSCS gives for it, one or
#   two (a letter and a combining mark, given in full once the converter is
#   flushed), or none when it refuses the code or gives more.
#
# A code point beyond the BMP, and a code of two code points, is kept in a
# 16-bit table as 0xD800 + its place in a list beside it: a surrogate, which
# no converter gives.
import ctypes
import ctypes.util
import os
import re
import sys

TRAILS = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
LEADS = range(0x81, 0xFF)
ROW = len(TRAILS)  # 157 codes a lead
ESCAPE_FIRST, ESCAPE_LAST = 0xD800, 0xDFFF
ETEN_FIRST_LEAD = 0xC6
BLOCK = 64  # code points a block of the table back


def place(trail):
    return trail - 0x40 if trail <= 0x7E else trail - 0xA1 + 63


def index(code):
    return (code >> 8) * ROW + place(code & 0xFF)


class Converter:
    def __init__(self, name):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.cd = self.libc.iconv_open(b"UTF-32BE", name.encode())
        if self.cd is None or self.cd == ctypes.c_void_p(-1).value:
            sys.exit("make_big5_tables.py: the C library has no %s converter" % name)
        self.inbuf = ctypes.create_string_buffer(2)
        self.outbuf = ctypes.create_string_buffer(16)

    # The bytes the converter writes for one code, after a reset, and with
    # a flush when asked; None when it refuses the code or leaves a byte.
    def convert(self, lead, trail, flush):
        self.inbuf.raw = bytes([lead, trail])
        in_ptr = ctypes.c_void_p(ctypes.addressof(self.inbuf))
        in_left = ctypes.c_size_t(2)
        out_ptr = ctypes.c_void_p(ctypes.addressof(self.outbuf))
        out_left = ctypes.c_size_t(16)
        iconv = self.libc.iconv
        iconv(self.cd, None, None, None, None)
        if iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left), ctypes.byref(out_ptr),
                 ctypes.byref(out_left)) == ctypes.c_size_t(-1).value:
            return None
        if flush:
            iconv(self.cd, None, None, ctypes.byref(out_ptr), ctypes.byref(out_left))
        if in_left.value != 0:
            return None
        return self.outbuf.raw[:16 - out_left.value]

    # The one code point the converter gives for a code, or 0.
    def code_point(self, lead, trail):
        out = self.convert(lead, trail, False)
        return int.from_bytes(out, "big") if out is not None and len(out) == 4 else 0

    # The one or two code points of a code, or None.
    def code_points(self, lead, trail):
        out = self.convert(lead, trail, True)
        if out is None or len(out) // 4 not in (1, 2):
            return None
        return tuple(int.from_bytes(out[i:i + 4], "big") for i in range(0, len(out) // 4 * 4, 4))


def read_eten():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "base",
                        "eten_table.inc")
    with open(path) as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    values = [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", text)]
    if len(values) != 3 * ROW:
        sys.exit("make_big5_tables.py: %s holds %d codes, not %d" % (path, len(values), 3 * ROW))
    return values


def big5_maps():
    primary, fallback = Converter("BIG5"), Converter("CP950")
    eten = read_eten()
    unicode, private_use = {}, {}
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            u = primary.code_point(lead, trail) or fallback.code_point(lead, trail)
            pu = 0
            if 0xE000 <= u <= 0xF8FF:
                pu, u = u, 0
            if ETEN_FIRST_LEAD <= lead <= ETEN_FIRST_LEAD + 2:
                u = eten[(lead - ETEN_FIRST_LEAD) * ROW + place(trail)] or u
            if lead >= 0xFA and pu == 0:
                pu = 0xE000 + ROW * (lead - 0xFA) + place(trail)
            if u:
                unicode[code] = u
            if pu:
                private_use[code] = pu
    reverse = {}
    for code in sorted(set(unicode) | set(private_use)):
        for u in (unicode.get(code, 0), private_use.get(code, 0)):
            if u and u <= 0xFFFF and u not in reverse:
                reverse[u] = code
    return unicode, private_use, reverse


def hkscs_map():
    converter = Converter("BIG5-HKSCS")
    points = {}
    for lead in LEADS:
        for trail in TRAILS:
            cps = converter.code_points(lead, trail)
            if cps is not None:
                points[lead << 8 | trail] = cps
    return points


def number(v):
    return "0x%04X" % v if v else "0"


def write_numbers(out, values, per_line, indent="    "):
    for i in range(0, len(values), per_line):
        out.write(indent + " ".join(v + "," for v in values[i:i + per_line]) + "\n")


# The table of lead by lead, 157 codes each, from the first lead with a
# code to the last: each code's code point, or 0xD800 + the place in the list
# beside it of what it has when that is a code point beyond the BMP or two
# code points. values maps codes to tuples of code points.
def lead_rows(values):
    first, last = min(values) >> 8, max(values) >> 8
    rows, wide = [], []
    for lead in range(first, last + 1):
        row = []
        for trail in TRAILS:
            cps = values.get(lead << 8 | trail, (0,))
            assert cps[0] != 0 or len(cps) == 1
            if len(cps) == 1 and cps[0] <= 0xFFFF:
                assert not ESCAPE_FIRST <= cps[0] <= ESCAPE_LAST
                row.append(cps[0])
            else:
                assert ESCAPE_FIRST + len(wide) <= ESCAPE_LAST
                row.append(ESCAPE_FIRST + len(wide))
                wide.append(cps)
        rows.append(row)
    return first, rows, wide


def write_rows(out, name, first, rows):
    out.write("constexpr uint8_t %sFirstLead = 0x%02X;\n" % (name, first))
    out.write("constexpr std::array<std::array<uint16_t, %d>, %d> %s = {{\n" % (ROW, len(rows), name))
    for i, row in enumerate(rows):
        out.write("    {  // %02X\n" % (first + i))
        write_numbers(out, [number(v) for v in row], 12, "        ")
        out.write("    },\n")
    out.write("}};\n")


def write_big5(out):
    unicode, private_use, reverse = big5_maps()
    out.write("// Made by scripts/make_big5_tables.py big5 from the C library's BIG5 and CP950\n"
              "// converters and src/base/eten_table.inc.\n\n")

    out.write("// The code point of each code, lead by lead, each lead's trail bytes 40..7E\n"
              "// then A1..FE; 0 for none; beyond the BMP, 0xD800 + its place in\n"
              "// kBig5Beyond.\n")
    first, rows, wide = lead_rows({code: (u,) for code, u in unicode.items()})
    write_rows(out, "kBig5Unicode", first, rows)
    out.write("constexpr std::array<uint32_t, %d> kBig5Beyond = {\n" % len(wide))
    write_numbers(out, ["0x%05X" % cps[0] for cps in wide], 8)
    out.write("};\n\n")

    # Runs of codes (in the order of the rows above) whose private-use code
    # points rise one a code.
    runs = []
    for code in sorted(private_use, key=index):
        pu = private_use[code]
        if runs and index(code) == index(runs[-1][1]) + 1 and \
                pu == runs[-1][2] + index(code) - index(runs[-1][0]):
            runs[-1][1] = code
        else:
            runs.append([code, code, pu])
    out.write("// The private-use code points: from the first code to the last of a run\n"
              "// (trail bytes 40..7E then A1..FE), one a code from the run's first.\n")
    out.write("constexpr std::array<PrivateUseRun, %d> kBig5PrivateUse = {{\n" % len(runs))
    for first_code, last_code, pu in runs:
        out.write("    {0x%04X, 0x%04X, 0x%04X},\n" % (first_code, last_code, pu))
    out.write("}};\n\n")

    # Blocks of 64 code points, each block with codes once, the empty one
    # first.
    blocks, block_of, block_index = [[0] * BLOCK], {}, []
    block_of[tuple(blocks[0])] = 0
    for first in range(0, 0x10000, BLOCK):
        block = tuple(reverse.get(u, 0) for u in range(first, first + BLOCK))
        if block not in block_of:
            block_of[block] = len(blocks)
            blocks.append(list(block))
        block_index.append(block_of[block])
    out.write("// Back from a BMP code point u: the code is kToBig5Blocks[kToBig5Index[u >> 6]]\n"
              "// [u & 63], 0 for none; block 0 is the one with none.\n")
    out.write("constexpr std::array<uint16_t, %d> kToBig5Index = {\n" % len(block_index))
    write_numbers(out, ["%d" % b for b in block_index], 16)
    out.write("};\n")
    out.write("constexpr std::array<std::array<uint16_t, %d>, %d> kToBig5Blocks = {{\n" %
              (BLOCK, len(blocks)))
    for n, block in enumerate(blocks):
        firsts = [i * BLOCK for i, b in enumerate(block_index) if b == n]
        out.write("    {  // %s\n" % ("none" if n == 0 else "U+%04X" % firsts[0]))
        write_numbers(out, [number(c) for c in block], 8, "        ")
        out.write("    },\n")
    out.write("}};\n")


def write_hkscs(out):
    points = hkscs_map()
    out.write("// Made by scripts/make_big5_tables.py hkscs from the C library's BIG5-HKSCS\n"
              "// converter.\n\n")
    out.write("// The code point of each code, lead by lead, each lead's trail bytes 40..7E\n"
              "// then A1..FE; 0 for none; beyond the BMP or two code points (a letter and\n"
              "// a combining mark), 0xD800 + the place of the pair in kHkscsWide.\n")
    first, rows, wide = lead_rows(points)
    write_rows(out, "kHkscsUnicode", first, rows)
    out.write("constexpr std::array<CodePointPair, %d> kHkscsWide = {{\n" % len(wide))
    write_numbers(out, ["{0x%05X, %s}" % (cps[0], "0x%04X" % cps[1] if len(cps) == 2 else "0")
                        for cps in wide], 4)
    out.write("}};\n")


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("big5", "hkscs"):
        sys.exit("usage: make_big5_tables.py big5|hkscs > TABLE.inc")
    (write_big5 if sys.argv[1] == "big5" else write_hkscs)(sys.stdout)


if __name__ == "__main__":
    main()
