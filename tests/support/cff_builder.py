#!/usr/bin/python3
# Writes small OpenType fonts with CFF or CFF2 outlines, and collections of
# them, for KIVO's tests of the outlines it reads through FreeType. It runs
# under Debian's /usr/bin/python3 with fontTools (package python3-fonttools).
#
#   /usr/bin/python3 tests/support/cff_builder.py [--fuzz-seed] OUT < recipe.json
#
# writes the font the JSON recipe on standard input describes to the file OUT
# ("-": standard output). --fuzz-seed puts the two switch bytes of the font
# fuzz target (0x00 0x00: no switches, no extra codes) before the font.
#
# The recipe is one face, or {"faces": [FACE, ...]} for a collection (also of
# one face). A FACE is an object of these keys, all optional:
#
#   "outlines"     "CFF" (the default) or "CFF2"
#   "cid"          true: a CID-keyed CFF (ROS Adobe-Identity-0, one FD)
#   "cids"         with "cid": the CIDs of the glyphs after .notdef, in order
#                  (their glyph ids 1, 2, ... unless told)
#   "units_per_em" the em, 1000 unless told
#   "full_name"    name id 4 (and the family, name id 1), "KIVO CFF Test" unless told
#   "zh_tw_name"   a full name record in the zh-TW language as well
#   "typo"         [ascender, descender] of OS/2 (0 and 0 unless told)
#   "base"         [ideo, idtp]: a BASE table with the hani script's ideo
#                  baseline and idtp (null: no idtp)
#   "cmap"         the Unicode map's subtables: ["4"] (the default), ["4", "12"], ["12"]
#   "box"          [xMin, yMin, xMax, yMax] of head and the CFF font box;
#                  unless told, the box of every glyph's points (0 0 em em
#                  when none has any)
#   "variable"     CFF2 only: a wght axis with one region and a variation store
#   "glyphs"       the glyphs after .notdef, each an object of
#       "unicode"      the code point it is mapped from (none: not mapped)
#       "advance"      the advance width, the em unless told
#       "contours"     closed contours, each a list of points: the first is
#                      the move [x, y], then [x, y] a line, [x1, y1, x2, y2,
#                      x3, y3] a cubic curve; the contour closes back to its
#                      first point
#       "zigzag"       N: one contour of N on-curve points (no two equal)
#       "charstring"   the Type 2 charstring as hex bytes, written as it is
#       "own_subr"     true: the charstring calls local subroutine 0, which
#                      calls itself
#       "blend"        CFF2 with "variable": the first contour's move made
#                      with blend (a delta of 50 on x)
#   "damage"       changes made to the finished face's bytes, in order:
#       {"truncate": TAG, "length": N}       the table cut to its first N bytes
#                                            (N < 0: without its last -N)
#       {"patch": TAG, "at": KEY, "offset": N, "hex": "..."}
#                                            the bytes written over the table
#                                            at N, counted from where the
#                                            CFF top dict's entry KEY
#                                            (CharStrings, charset, FDSelect,
#                                            FDArray, VarStore) points, or
#                                            from the table's start without "at"
#
# For example, a CFF font with a triangle for U+4E00 (Big5 A4 40):
#
#   echo '{"glyphs": [{"unicode": 19968, "contours": [[[100,100],[900,100],[500,900]]]}]}' |
#     /usr/bin/python3 tests/support/cff_builder.py triangle.otf
#
# The same recipe makes the same bytes. The fuzz seeds fuzz/corpus/font/cff*,
# each the two switch bytes and a font, were made with these commands from
# the repository's top:
#
#   B=tests/support/cff_builder.py
#   G='"glyphs": [{"unicode": 19968, "contours": [[[100,100],[900,100],[900,900],[100,900]]]},
#      {"unicode": 20057, "contours": [[[100,500],[100,280,280,100,500,100],
#        [720,100,900,280,900,500],[900,720,720,900,500,900],[280,900,100,720,100,500]]]},
#      {"unicode": 19969, "contours": [[[100,100],[500,100],[500,300,700,500,900,900]],
#        [[300,300],[400,300],[400,400]]]}]'
#   echo "{$G}" | /usr/bin/python3 $B --fuzz-seed fuzz/corpus/font/cff
#   echo "{\"outlines\": \"CFF2\", \"typo\": [880, -120], $G}" |
#     /usr/bin/python3 $B --fuzz-seed fuzz/corpus/font/cff2
#   V='{"unicode": 19971, "blend": true, "contours": [[[150,100],[900,100],[900,900]]]}'
#   echo "{\"outlines\": \"CFF2\", \"variable\": true, \"base\": [-120, 880], ${G%]}, $V]}" |
#     /usr/bin/python3 $B --fuzz-seed fuzz/corpus/font/cff2-variable
#   echo "{\"faces\": [{\"full_name\": \"KIVO CFF SC\", $G},
#     {\"cid\": true, \"full_name\": \"KIVO CFF TW\", \"units_per_em\": 2048, $G}]}" |
#     /usr/bin/python3 $B --fuzz-seed fuzz/corpus/font/cff-collection

import io
import json
import struct
import sys

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict, SubrsIndex
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable


def glyph_points(glyph):
    """The points of a drawn glyph, as (x, y) pairs."""
    points = []
    for contour in glyph.get("contours", []):
        for p in contour:
            points.extend(zip(p[0::2], p[1::2]))
    if "zigzag" in glyph:
        points.extend(zigzag(glyph["zigzag"]))
    return points


def zigzag(n):
    """N distinct points going right along two rows, then back along the
    top: one closed contour without a point twice."""
    half = n // 2
    bottom = [(i, (i % 2) * 10) for i in range(n - half)]
    top = [(n - half - 1 - i, 100 + (i % 2) * 10) for i in range(half)]
    return bottom + top


def draw(pen, glyph):
    for contour in glyph.get("contours", []):
        pen.moveTo(tuple(contour[0]))
        for p in contour[1:]:
            if len(p) == 2:
                pen.lineTo(tuple(p))
            else:
                pen.curveTo(tuple(p[0:2]), tuple(p[2:4]), tuple(p[4:6]))
        pen.closePath()
    if "zigzag" in glyph:
        points = zigzag(glyph["zigzag"])
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()


# The fonts' dates, so that the same recipe makes the same bytes.
FIXED_TIME = timestampFromString("Mon Jan  1 00:00:00 2024")

# A local subroutine that calls itself: -107 (subroutine 0 once the bias of
# 107 is added), callsubr.
SELF_CALLING_SUBR = bytes([139 - 107, 10])


def charstring(glyph, face, cff2, private_subrs):
    """The T2CharString of a glyph."""
    advance = glyph.get("advance", face["units_per_em"])
    if "charstring" in glyph:
        return T2CharString(bytecode=bytes.fromhex(glyph["charstring"]))
    if glyph.get("own_subr"):
        private_subrs.append(T2CharString(bytecode=SELF_CALLING_SUBR))
        if cff2:
            return T2CharString(bytecode=SELF_CALLING_SUBR)
        # The width, the call, endchar.
        width = T2CharString(program=[advance, "endchar"])
        width.compile()
        return T2CharString(bytecode=width.bytecode[:-1] + SELF_CALLING_SUBR + b"\x0e")
    if glyph.get("blend"):
        return blended_charstring(glyph)
    pen = T2CharStringPen(None if cff2 else advance, None, CFF2=cff2)
    draw(pen, glyph)
    return pen.getCharString()


def blended_charstring(glyph):
    """A CFF2 charstring whose first move has a varying x: x dx 1 blend."""
    first, *rest = glyph["contours"][0]
    program = [first[0], 50, 1, "blend", first[1], "rmoveto"]
    at = first
    for p in rest:
        if len(p) == 2:
            program += [p[0] - at[0], p[1] - at[1], "rlineto"]
        else:
            program += [p[0] - at[0], p[1] - at[1], p[2] - p[0], p[3] - p[1],
                        p[4] - p[2], p[5] - p[3], "rrcurveto"]
        at = p[-2:]
    return T2CharString(program=program)


def base_table(ideo, idtp):
    """A BASE table with a horizontal axis, the script hani and the ideo
    baseline (and idtp when not None)."""
    tags = [b"ideo"] + ([b"idtp"] if idtp is not None else [])
    coords = [ideo] + ([idtp] if idtp is not None else [])
    tag_list = struct.pack(">H", len(tags)) + b"".join(tags)
    values_at = 6  # BaseValues right after the BaseScript's three fields
    coords_at = 4 + 2 * len(coords)
    values = struct.pack(">HH", 0, len(coords)) + b"".join(
        struct.pack(">H", coords_at + 4 * i) for i in range(len(coords)))
    values += b"".join(struct.pack(">Hh", 1, c) for c in coords)
    script = struct.pack(">HHH", values_at, 0, 0) + values
    script_list = struct.pack(">H", 1) + b"hani" + struct.pack(">H", 8) + script
    axis = struct.pack(">HH", 4, 4 + len(tag_list)) + tag_list + script_list
    table = DefaultTable("BASE")
    table.data = struct.pack(">HHHH", 1, 0, 8, 0) + axis
    return table


def make_cid_keyed(font, glyph_order):
    """Turns the CFF of the font into a CID-keyed one: ROS, one font dict
    holding the private dict, an FDSelect of format 3."""
    top = font["CFF "].cff.topDictIndex[0]
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = max([len(glyph_order)] + [int(n[3:]) + 1 for n in glyph_order[1:]])
    fd_array = FDArrayIndex()
    fd_array.strings = None
    fd_array.GlobalSubrs = top.GlobalSubrs
    font_dict = FontDict()
    font_dict.setCFF2(False)
    font_dict.Private = top.Private
    font_dict.FontName = "KIVOCFFTest"
    fd_array.append(font_dict)
    del top.Private
    fd_select = FDSelect(format=3)
    fd_select.gidArray = [0] * len(glyph_order)
    top.FDArray = fd_array
    top.FDSelect = fd_select
    top.CharStrings.fdArray = fd_array
    top.CharStrings.fdSelect = fd_select


FACE_KEYS = {"outlines", "cid", "cids", "units_per_em", "full_name", "zh_tw_name", "typo", "base",
             "cmap", "box", "variable", "glyphs", "damage"}
GLYPH_KEYS = {"unicode", "advance", "contours", "zigzag", "charstring", "own_subr", "blend"}


def check_spec(face):
    """Refuses keys the script does not know (a misspelt key would
    otherwise make a font other than the one asked for)."""
    unknown = set(face) - FACE_KEYS
    for glyph in face.get("glyphs", []):
        unknown |= set(glyph) - GLYPH_KEYS
    if unknown:
        raise SystemExit("cff_builder.py: unknown keys in the recipe: " + ", ".join(sorted(unknown)))
    if face.get("cid") and face.get("outlines") == "CFF2":
        raise SystemExit("cff_builder.py: CID-keyed fonts are CFF, not CFF2")
    if "cids" in face and (not face.get("cid") or
                           len(face["cids"]) != len(face.get("glyphs", []))):
        raise SystemExit("cff_builder.py: \"cids\" gives the CID of each glyph of a CID-keyed font")
    if face.get("variable") and face.get("outlines") != "CFF2":
        raise SystemExit("cff_builder.py: only CFF2 fonts are variable")


def build_face(face):
    check_spec(face)
    face = dict(face)
    face.setdefault("units_per_em", 1000)
    em = face["units_per_em"]
    cff2 = face.get("outlines", "CFF") == "CFF2"
    cid = face.get("cid", False)
    glyphs = face.get("glyphs", [])
    cids = face.get("cids", [i + 1 for i in range(len(glyphs))])
    names = [".notdef"] + [
        ("cid%05d" % cids[i]) if cid else "g%d" % (i + 1) for i in range(len(glyphs))]

    points = [p for g in glyphs for p in glyph_points(g)]
    if "box" in face:
        box = face["box"]
    elif points:
        box = [min(x for x, _ in points), min(y for _, y in points),
               max(x for x, _ in points), max(y for _, y in points)]
    else:
        box = [0, 0, em, em]

    fb = FontBuilder(em, isTTF=False)
    # Damaged charstrings cannot be measured: the boxes are the recipe's.
    fb.font.recalcBBoxes = False
    fb.setupGlyphOrder(names)
    mapping = {g["unicode"]: names[i + 1] for i, g in enumerate(glyphs) if "unicode" in g}
    fb.setupCharacterMap({})
    subtables = []
    for fmt in face.get("cmap", ["4"]):
        sub = CmapSubtable.newSubtable(int(fmt))
        sub.platformID, sub.platEncID, sub.language = 3, (1 if fmt == "4" else 10), 0
        sub.cmap = {u: n for u, n in mapping.items() if fmt == "12" or u <= 0xFFFF}
        subtables.append(sub)
    fb.font["cmap"].tables = subtables

    full_name = face.get("full_name", "KIVO CFF Test")
    name_strings = {"familyName": full_name, "styleName": "Regular",
                    "psName": "KIVOCFFTest", "fullName": full_name}
    if "zh_tw_name" in face:
        name_strings["fullName"] = {"en": full_name, "zh-TW": face["zh_tw_name"]}
    fb.setupNameTable(name_strings, mac=False)

    fb.setupHead(unitsPerEm=em, created=FIXED_TIME, modified=FIXED_TIME,
                 xMin=box[0], yMin=box[1], xMax=box[2], yMax=box[3])
    metrics = {".notdef": (em, 0)}
    for i, g in enumerate(glyphs):
        metrics[names[i + 1]] = (g.get("advance", em), 0)
    fb.setupHorizontalMetrics(metrics)
    ascender, descender = face.get("typo", [0, 0])
    fb.setupHorizontalHeader(ascent=box[3], descent=box[1])

    private_subrs = SubrsIndex()
    notdef = T2CharString(program=[] if cff2 else [em, "endchar"])
    strings = {".notdef": notdef}
    for i, g in enumerate(glyphs):
        strings[names[i + 1]] = charstring(g, face, cff2, private_subrs)
    if cff2:
        if face.get("variable"):
            fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
        regions = [{"wght": (0, 1, 1)}] if face.get("variable") else None
        fb.setupCFF2(strings, regions=regions)
        if len(private_subrs):
            fb.font["CFF2"].cff.topDictIndex[0].FDArray[0].Private.Subrs = private_subrs
    else:
        private = {"Subrs": private_subrs} if len(private_subrs) else {}
        fb.setupCFF("KIVOCFFTest", {"FullName": full_name, "FontBBox": box}, strings, private)
        if cid:
            make_cid_keyed(fb.font, names)
    fb.setupOS2(sTypoAscender=ascender, sTypoDescender=descender,
                usWinAscent=max(box[3], 0), usWinDescent=max(-box[1], 0))
    if "base" in face:
        fb.font["BASE"] = base_table(*face["base"])
    fb.setupMaxp()
    fb.setupPost(keepGlyphNames=False)

    data = io.BytesIO()
    fb.save(data)
    return damaged(data.getvalue(), face.get("damage", []))


def damaged(data, changes):
    """The font's bytes with the changes made to its tables."""
    if not changes:
        return data
    font = TTFont(io.BytesIO(data), lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    for change in changes:
        tag = change.get("truncate") or change["patch"]
        table = bytearray(font.reader[tag] if tag not in font.tables else font[tag].data)
        if "truncate" in change:
            table = table[:change["length"]]
        else:
            at = 0
            if "at" in change:
                # Where the top dict's entry points, read from an intact copy.
                intact = TTFont(io.BytesIO(data))
                at = intact[tag].cff.topDictIndex[0].rawDict[change["at"]]
            start = at + change["offset"]
            patch = bytes.fromhex(change["hex"])
            table[start:start + len(patch)] = patch
        raw = DefaultTable(tag)
        raw.data = bytes(table)
        font[tag] = raw
    out = io.BytesIO()
    font.save(out, reorderTables=False)
    return out.getvalue()


def build(recipe):
    if "faces" not in recipe:
        return build_face(recipe)
    collection = TTCollection()
    collection.fonts = [TTFont(io.BytesIO(build_face(f)), lazy=True, recalcBBoxes=False,
                               recalcTimestamp=False) for f in recipe["faces"]]
    out = io.BytesIO()
    collection.save(out, shareTables=False)
    return out.getvalue()


def main(argv):
    args = argv[1:]
    seed = "--fuzz-seed" in args
    args = [a for a in args if a != "--fuzz-seed"]
    if len(args) != 1:
        sys.stderr.write("usage: cff_builder.py [--fuzz-seed] OUT < recipe.json\n")
        return 2
    data = build(json.load(sys.stdin))
    if seed:
        data = b"\0\0" + data
    if args[0] == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(args[0], "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
