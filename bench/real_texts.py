#!/usr/bin/env python3
"""Five real texts of 80 columns through KIVO and paps: what fits the paper.

Usage: real_texts.py [--kivo BUILD/kivo] [--work DIR] [--paper letter|a4]
                     [--png]

The texts are those of scripts/real_text.sh (two Chinese manual pages, a
chapter of the Debian Reference, two chapters of the New Maintainers'
Guide), in UTF-8. Each is set by

  kivo -tw          kivo -cd -ffa -tw, the Chinese font bkai00mp
  kivo -tw -tc 80   the same, 80 English columns to the line (a row that
                    says "error" when this KIVO does not know the switch)
  paps              paps --font="AR PL KaitiM Big5 12" (the same font
                    family)

on the paper asked for. KIVO's PDF (-o) is read back with `pdftotext
-bbox-layout`: its words, with their boxes, make the rows of each page
(words whose boxes overlap by more than half the smaller height are one
row), top to bottom, left to right. paps 0.6 draws every glyph as an
outline of its own, so that no PDF reader gets text out of its pages: its
PostScript is read instead (paps_glyphs), and its glyphs, in the order
drawn, stand for the text's characters other than blanks, one after the
other; when the two do not pair up (a glyph for two characters, or a
count that differs) the row says so instead of figures.

For each it reports
  pages   the pages of the document;
  lost    source lines whose text does not appear whole inside the paper:
          a line's characters, blanks and the rule characters - = _ left
          out (an extractor runs those together), and the line symbols
          KIVO draws as lines, are looked for in the rows' characters one
          after the other (the same left out), each line after where the
          one before was found and at most 200 characters further on; a
          line not found is lost. A word whose box leaves the paper counts
          as not there (poppler drops most such characters anyway);
  lone    rows whose content (blanks left out) is one Chinese character,
          alone or with punctuation only ("的", "面。"), that no source
          line is on its own: a wrap that left one character behind;
  wrapped source lines of at most 80 columns that are not one row: the
          wraps an 80-column line should not need;
  wide    source lines wider than 80 columns (ASCII and Latin-1 one
          column, a tab to the next multiple of 8, anything else two, as
          KIVO sets them; blanks at the end left out), which must wrap at
          80 columns (the same for every row).

With --png the first page of each document is drawn at 100 dpi
(pdftoppm -r 100) into DIR as NAME-RUN.png. Writes the table to standard
output and to DIR/real_texts.md (DIR defaults to bench/work/real_texts).
"""
import argparse
import html
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KAI_DIR = "/usr/share/fonts/truetype/arphic-bkai00mp"
# Blanks, the rule characters an extractor runs together, and the eleven
# line symbols of Big5 (A271..A27D), which KIVO draws as lines, not text.
DROPPED = set(" \t\f-=_\u00a0\u3000") | set("┼┴┬┤├─│┌┐└┘")
PAPERS = {"letter": (612, 792), "a4": (595, 842)}


def han(c):
    o = ord(c)
    return (0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF
            or 0x20000 <= o <= 0x3FFFF)


def punctuation(c):
    """ASCII's, general punctuation, CJK punctuation, the compatibility and
    small forms, the fullwidth punctuation (as the test has it)."""
    o = ord(c)
    if o < 0x80:
        return c in "!\"'(),.:;?[]{}`"
    return (0x2010 <= o <= 0x205E or 0x3001 <= o <= 0x303F or 0xFE10 <= o <= 0xFE6B
            or 0xFF01 <= o <= 0xFF0F or 0xFF1A <= o <= 0xFF20 or 0xFF3B <= o <= 0xFF40
            or 0xFF5B <= o <= 0xFF65)


def lone(text):
    """One Chinese character, alone or with punctuation only."""
    return sum(1 for c in text if han(c)) == 1 and all(han(c) or punctuation(c) for c in text)


def compact(text):
    return "".join(c for c in text if c not in DROPPED)


def width(line):
    """Columns as KIVO sets the line, its blanks at the end left out (as the
    test counts them): ASCII and Latin-1 one, a tab to the next multiple of
    8, zero-width characters none, anything else two."""
    col = end = 0
    for c in line:
        o = ord(c)
        if c == "\t":
            col = (col // 8 + 1) * 8
            continue
        if 0x300 <= o <= 0x36F or 0x200B <= o <= 0x200D or o == 0x2060 or 0xFE00 <= o <= 0xFE0F \
                or o == 0xFEFF:
            continue
        col += 1 if o <= 0xFF else 2
        if c not in " \u00a0\u3000":
            end = col
    return end


WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" '
                  r'yMax="([-\d.]+)">(.*?)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">')


def rows_of(pdf):
    """The rows of each page: (page, text), and how many words left the paper."""
    out = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], capture_output=True,
                         text=True, check=True).stdout
    rows, outside = [], 0
    for number, page in enumerate(out.split("<page ")[1:], 1):
        w, h = map(float, PAGE.match("<page " + page).groups())
        words = []
        for m in WORD.finditer(page):
            x0, y0, x1, y1 = map(float, m.groups()[:4])
            if x0 < -0.5 or y0 < -0.5 or x1 > w + 0.5 or y1 > h + 0.5:
                outside += 1
                continue
            words.append((x0, y0, x1, y1, html.unescape(m.group(5))))
        words.sort(key=lambda t: (t[1] + t[3]) / 2)
        current = []
        for word in words:
            if current:
                top, bottom = current[0][1], current[0][3]
                overlap = min(bottom, word[3]) - max(top, word[1])
                if overlap <= 0.5 * min(bottom - top, word[3] - word[1]):
                    rows.append((number, "".join(t[4] for t in sorted(current))))
                    current = []
            current.append(word)
        if current:
            rows.append((number, "".join(t[4] for t in sorted(current))))
    return rows, outside


def paps_glyphs(ps):
    """The glyphs paps 0.6 draws, page by page: (page, x, y, advance, name).

    paps draws each glyph as an outline of its own (no font, so no text a
    PDF reader could extract): a procedure /XYZ { start_ol ... N fwd_x
    end_ol } a glyph, and strings for paps_exec of "+XXXXXXXXYYYYYYYY" (go
    to x, y), "*XXXXXXXX" (go to x), ">NNNN" and "-NNNN" (move by twice
    N) and the names of glyphs, which move on by their advance; all in
    thousandths of a point."""
    advance, name = {}, None
    for line in ps.split("\n"):
        if line.endswith(" { start_ol") and line.startswith("/"):
            name = line[1:4]
        elif name and line.endswith(" fwd_x"):
            advance[name] = int(line.split()[0])
            name = None
    glyphs = []
    for number, page in enumerate(ps.split("\n%%Page: ")[1:], 1):
        for m in re.finditer(r"^\((.*)\)paps_exec$", page, re.M):
            run_, i, x, y = m.group(1), 0, 0, 0
            while i < len(run_):
                c = run_[i]
                if c == "+":
                    x, y = int(run_[i + 1:i + 9]), int(run_[i + 9:i + 17])
                    i += 17
                elif c == "*":
                    x = int(run_[i + 1:i + 9])
                    i += 9
                elif c in "<>-":
                    x += (1 if c == ">" else -1) * 2 * int(run_[i + 1:i + 5])
                    i += 5
                else:
                    name = run_[i:i + 3]
                    glyphs.append((number, x / 1000, y / 1000, advance.get(name, 0) / 1000, name))
                    x += advance.get(name, 0)
                    i += 3
    return glyphs


def paps_rows(ps, text, paper):
    """The rows of paps's pages, their glyphs read as the characters they
    stand for: the glyphs in the order drawn against the text's characters
    other than blanks, one after the other, which must pair each glyph's
    name with one character throughout (else an error: the text did not
    come out whole, in order)."""
    glyphs = paps_glyphs(ps)
    chars = [c for c in text if not c.isspace()]
    if len(glyphs) != len(chars):
        return None, 0, "%d glyphs drawn for %d characters" % (len(glyphs), len(chars))
    meaning = {}
    for g, c in zip(glyphs, chars):
        if meaning.setdefault(g[4], c) != c:
            return None, 0, "glyph %s is both %r and %r" % (g[4], meaning[g[4]], c)
    w, h = PAPERS[paper]
    rows, outside, current = [], 0, None
    for page, x, y, adv, name in glyphs:
        if x < -0.5 or x + adv > w + 0.5 or y < 0 or y > h:
            outside += 1
            continue
        if current is None or current[0] != (page, y):
            current = ((page, y), [])
            rows.append(current)
        current[1].append((x, meaning[name]))
    return [(key[0], "".join(c for _, c in sorted(cells))) for key, cells in rows], outside, ""


def measure(source_lines, rows, outside, pages):
    stream = "".join(compact(t) for _, t in rows)
    at, lost = 0, 0
    for line in source_lines:
        want = compact(line)
        if not want:
            continue
        found = stream.find(want, at, at + len(want) + 200)
        if found < 0:
            lost += 1
        else:
            at = found + len(want)
    own = {compact(line) for line in source_lines}
    lone_rows = [t for _, t in rows if lone(compact(t)) and compact(t) not in own]
    whole = {compact(t) for _, t in rows}
    wrapped = sum(1 for line in source_lines
                  if compact(line) and width(line) <= 80 and compact(line) not in whole)
    return {"pages": pages, "lost": lost, "lone": len(lone_rows), "wrapped": wrapped,
            "outside": outside}


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, **kw)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kivo", default=os.path.join(ROOT, "build", "kivo"))
    ap.add_argument("--work", default=os.path.join(ROOT, "bench", "work", "real_texts"))
    ap.add_argument("--paper", default="letter", choices=sorted(PAPERS))
    ap.add_argument("--png", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, KIVO_NO_RC="1", LC_ALL="C.UTF-8")
    kai = ["-fp", KAI_DIR, "-fc3", "bkai00mp", "-fc4", "bkai00mp"]
    paper = [] if args.paper == "letter" else ["-pn", args.paper]
    runs = [
        ("kivo -tw", "kivo-tw", kai + paper + ["-cd", "-ffa", "-tw"]),
        ("kivo -tw -tc 80", "kivo-tc80", kai + paper + ["-cd", "-ffa", "-tw", "-tc", "80"]),
        ("paps", "paps", None),
    ]
    names = run([os.path.join(ROOT, "scripts", "real_text.sh"), "list"],
                text=True).stdout.split()
    table = ["| text | lines | wide | run | pages | lost | lone | wrapped |",
             "| --- | ---: | ---: | --- | ---: | ---: | ---: | ---: |"]
    for name in names:
        made = run([os.path.join(ROOT, "scripts", "real_text.sh"), name], env=env)
        if made.returncode != 0:
            table.append("| %s | | | %s | | | | |" % (name, made.stderr.decode().strip()))
            continue
        text = made.stdout.decode("utf-8")
        source = os.path.join(args.work, name + ".txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(text)
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        wide = sum(1 for line in lines if width(line) > 80)
        for label, tag, kivo_args in runs:
            pdf = os.path.join(args.work, "%s-%s.pdf" % (name, tag))
            if kivo_args is not None:
                r = run([args.kivo] + kivo_args + ["-o", pdf, source], env=env)
                if r.returncode != 0:
                    said = r.stderr.decode(errors="replace").strip().split("\n")[-1]
                    table.append("| %s | %d | %d | %s | error: %s | | | |" %
                                 (name, len(lines), wide, label, said))
                    continue
            else:
                ps = pdf[:-4] + ".ps"
                with open(ps, "wb") as out:
                    subprocess.run(["paps", "--font=AR PL KaitiM Big5 12",
                                    "--paper=" + args.paper, source], stdout=out,
                                   stderr=subprocess.DEVNULL, check=True, env=env)
                if args.png:  # the PDF only to draw its page
                    w, h = PAPERS[args.paper]
                    subprocess.run(["ps2pdf", "-dDEVICEWIDTHPOINTS=%d" % w,
                                    "-dDEVICEHEIGHTPOINTS=%d" % h, "-dFIXEDMEDIA", ps, pdf],
                                   check=True)
            if kivo_args is not None:
                rows, outside = rows_of(pdf)
                info = run(["pdfinfo", pdf], text=True).stdout
                pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
            else:
                with open(ps, encoding="latin-1") as f:
                    document = f.read()
                rows, outside, error = paps_rows(document, text, args.paper)
                if error:
                    table.append("| %s | %d | %d | %s | error: %s | | | |" %
                                 (name, len(lines), wide, label, error))
                    continue
                pages = document.count("\n%%Page: ")
            m = measure(lines, rows, outside, pages)
            table.append("| %s | %d | %d | %s | %d | %d | %d | %d |" %
                         (name, len(lines), wide, label, m["pages"], m["lost"], m["lone"],
                          m["wrapped"]))
            if args.png:
                subprocess.run(["pdftoppm", "-r", "100", "-f", "1", "-l", "1", "-png",
                                "-singlefile", pdf, pdf[:-4]], check=True)
    report = "\n".join(table) + "\n"
    sys.stdout.write(report)
    with open(os.path.join(args.work, "real_texts.md"), "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
