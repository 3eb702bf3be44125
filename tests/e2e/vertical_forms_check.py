#!/usr/bin/python3
# What a vertical page of KIVO's default PostScript draws for each
# character that vertical writing transforms, checked against the font as
# fontTools reads it (python3-fonttools): its GSUB vert/vrt2 substitute,
# else its vertical presentation form, else its own glyph, turned for Tr
# and R, upright for Tu.
#
#   vertical_forms_check.py text FONT FACE OUT.txt        writes the text
#   vertical_forms_check.py check FONT FACE TEXT DOC.ps   one line a character
#
# The text: 天 (the glyph that fixes where the font's units stand in the
# cell), then every character the font's Unicode map has of those of Big5 (as Python's big5 codec reads it) whose class in
# Unicode's VerticalOrientation.txt is Tr or Tu, and — and …, each once
# and each on a line of its own. The check prints, for each character,
# "U+XXXX want got", want and got one of vert, form, turned, upright, and a
# last line "ok" or the first that differs.
import re
import sys

from fontTools.ttLib import TTFont

FORMS = {
    0x2013: 0xFE32, 0x2014: 0xFE31, 0x2025: 0xFE30, 0x2026: 0xFE19, 0x3001: 0xFE11,
    0x3002: 0xFE12, 0x3008: 0xFE3F, 0x3009: 0xFE40, 0x300A: 0xFE3D, 0x300B: 0xFE3E,
    0x300C: 0xFE41, 0x300D: 0xFE42, 0x300E: 0xFE43, 0x300F: 0xFE44, 0x3010: 0xFE3B,
    0x3011: 0xFE3C, 0x3014: 0xFE39, 0x3015: 0xFE3A, 0x3016: 0xFE17, 0x3017: 0xFE18,
    0xFE4F: 0xFE34, 0xFF01: 0xFE15, 0xFF08: 0xFE35, 0xFF09: 0xFE36, 0xFF0C: 0xFE10,
    0xFF1A: 0xFE13, 0xFF1B: 0xFE14, 0xFF1F: 0xFE16, 0xFF3B: 0xFE47, 0xFF3D: 0xFE48,
    0xFF3F: 0xFE33, 0xFF5B: 0xFE37, 0xFF5D: 0xFE38,
}


def classes():
    cls = {}
    with open("/usr/share/unicode/VerticalOrientation.txt", encoding="utf-8") as f:
        for line in f:
            m = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(U|R|Tu|Tr)\b", line)
            if m:
                for cp in range(int(m.group(1), 16), int(m.group(2) or m.group(1), 16) + 1):
                    cls[cp] = m.group(3)
    return cls


def text_chars():
    cls = classes()
    chars = []
    for lead in range(0xA1, 0xFA):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            try:
                ch = bytes([lead, trail]).decode("big5")
            except UnicodeDecodeError:
                continue
            if len(ch) == 1 and cls.get(ord(ch), "R") in ("Tr", "Tu") and ch not in chars:
                chars.append(ch)
    for ch in "—…":
        if ch not in chars:
            chars.append(ch)
    return chars


def vertical_map(font):
    """glyph name -> substitute through vert/vrt2, chosen as KIVO does."""
    if "GSUB" not in font:
        return {}
    t = font["GSUB"].table
    features = t.FeatureList.FeatureRecord if t.FeatureList else []
    chosen = []
    scripts = {r.ScriptTag: r.Script for r in (t.ScriptList.ScriptRecord if t.ScriptList else [])}
    for tag in ("hani", "DFLT"):
        s = scripts.get(tag)
        if s is None:
            continue
        ls = None
        for r in s.LangSysRecord:
            if r.LangSysTag in ("ZHT ", "ZHH "):
                ls = r.LangSys
                break
        if ls is None:
            ls = s.DefaultLangSys
        if ls is None:
            continue
        idx = list(ls.FeatureIndex)
        if ls.ReqFeatureIndex != 0xFFFF:
            idx.insert(0, ls.ReqFeatureIndex)
        chosen = [i for i in idx if i < len(features) and features[i].FeatureTag in ("vert", "vrt2")]
        if chosen:
            break
    if not chosen:
        chosen = [i for i, r in enumerate(features) if r.FeatureTag in ("vert", "vrt2")]
    lookups = sorted({l for i in chosen for l in features[i].Feature.LookupListIndex})[:32]
    order = font.getGlyphOrder()
    m = {g: g for g in order}
    for li in lookups:
        lookup = t.LookupList.Lookup[li]
        step = {}
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                if sub.ExtensionLookupType != 1:
                    continue
                sub = sub.ExtSubTable
            elif lookup.LookupType != 1:
                continue
            for g, s in sub.mapping.items():
                step.setdefault(g, s)
        m = {g: step.get(v, v) for g, v in m.items()}
    return {g: v for g, v in m.items() if v != g}


def points_of(font, name):
    """The on-curve points of a glyph, in font units."""
    if "glyf" in font:
        g = font["glyf"][name]
        if g.isComposite():
            coords, _, flags = g.getCoordinates(font["glyf"])
        elif g.numberOfContours > 0:
            coords, flags = g.coordinates, g.flags
        else:
            return set()
        return {(round(x), round(y)) for (x, y), f in zip(coords, flags) if f & 1}
    from fontTools.pens.recordingPen import RecordingPen
    pen = RecordingPen()
    font.getGlyphSet()[name].draw(pen)
    pts = set()
    for op, args in pen.value:
        if args:
            x, y = args[-1]
            pts.add((round(x), round(y)))
    return pts


def near_in(points, within):
    """Every point lies within one unit of a point of `within` (the cell's
    origin may lie between whole units, so KIVO's rounding and this one
    part by a unit)."""
    return all(any(abs(x - a) <= 1 and abs(y - b) <= 1 for a, b in within) for x, y in points)


def procedures(ps):
    """The glyph procedures in the order defined: (name, points, turned)."""
    out = []
    last = 0
    for m in re.finditer(r"/(d[0-9a-f]+u?[0-9a-f]*) \{\{<([0-9A-F]+)>", ps):
        data = bytes.fromhex(m.group(2))
        r = data[1]
        n = data[2] << 8 | data[3]
        scale = 2.0 ** -(r - 32) if 32 <= r < 48 else 1
        nums = []
        for i in range(n):
            v = data[4 + 2 * i] << 8 | data[5 + 2 * i]
            if v >= 0x8000:
                v -= 0x10000
            nums.append(v * scale)
        pts = {(round(nums[i]), round(nums[i + 1])) for i in range(4, len(nums) - 1, 2)}
        before = ps[last:m.start()]
        # The turn told before the glyph: the last "/rd {N} def" since the
        # procedure before.
        turns = re.findall(r"/rd \{(-?\d+)\} def", before)
        out.append((m.group(1), pts, turns[-1] if turns else None))
        last = m.end()
    return out


def main():
    if sys.argv[1] == "text":
        # The characters the font's Unicode map has (KIVO would find some
        # of the others at Big5's private-use code points).
        cmap = TTFont(sys.argv[2], fontNumber=int(sys.argv[3])).getBestCmap()
        with open(sys.argv[4], "w", encoding="utf-8") as f:
            f.write("天\n" + "".join(c + "\n" for c in text_chars() if ord(c) in cmap))
        return
    font = TTFont(sys.argv[2], fontNumber=int(sys.argv[3]))
    chars = [l for l in open(sys.argv[4], encoding="utf-8").read().split("\n") if l][1:]
    procs = procedures(open(sys.argv[5], encoding="latin-1").read())
    cmap = font.getBestCmap()
    vmap = vertical_map(font)
    ref = points_of(font, cmap[0x5929])
    if len(procs) < 1:
        print("no glyph procedures")
        return
    # Where the font's units stand in the cell: the shift that lays 天's
    # points on the first procedure's.
    best = (0, (0, 0))
    first = procs[0][1]
    some = next(iter(first))
    for p in ref:
        d = (some[0] - p[0], some[1] - p[1])
        hits = sum((x + d[0], y + d[1]) in first for x, y in ref)
        best = max(best, (hits, d))
    dx, dy = best[1]
    if best[0] < len(ref) * 0.5:
        print("天 not found in the first procedure")
        return
    procs = procs[1:]
    fault = ""
    at = 0
    for ch in chars:
        cp = ord(ch)
        base = cmap.get(cp)
        if base is None:
            print("U+%04X none none" % cp)
            continue
        cls = classes_cache.get(cp, "R")
        if base in vmap:
            want, glyph = "vert", vmap[base]
        elif FORMS.get(cp) in cmap:
            want, glyph = "form", cmap[FORMS[cp]]
        else:
            want, glyph = ("upright" if cls == "Tu" else "turned"), base
        expected = {(x + dx, y + dy) for x, y in points_of(font, glyph)}
        got = "missing"
        if at < len(procs):
            name, pts, turn = procs[at]
            at += 1
            if expected and not near_in(expected, pts):
                got = "other-glyph"
            elif want == "turned":
                got = "turned" if turn == "0" else "upright"
            elif want == "upright":
                got = "upright" if turn != "0" else "turned"
            else:
                got = want if turn != "0" else "turned"
        print("U+%04X %s %s" % (cp, want, got))
        if got != want and not fault:
            fault = "U+%04X: %s, not %s" % (cp, got, want)
    print(fault or "ok")


classes_cache = classes()
main()
