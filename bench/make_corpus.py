#!/usr/bin/env python3
"""Makes the benchmark corpus from Debian's Traditional Chinese manuals.

Usage: make_corpus.py WORK_DIR TARGET_BYTES...

Reads the zh-tw HTML of debian-reference-zh-tw (the Debian Reference) and
maint-guide-zh-tw (the New Maintainers' Guide), strips it to plain text with
html.parser, converts the text to Big5 with `iconv -c -f UTF-8 -t BIG5`
(characters Big5 lacks are dropped) and takes as the base text the first
TARGET_BYTES[0] bytes of it, cut at a line end (all of it when it is shorter:
the two manuals give about 536 KB of Big5). For each target t the base text is
repeated round(t / base) times (at least once) and written as
  WORK_DIR/corpus-<copies>.big5   KIVO's input
  WORK_DIR/corpus-<copies>.utf8   the same text in UTF-8, for the peers
with WORK_DIR/corpus.json holding the byte and character counts.
A character is one character of the UTF-8 text; the same count holds for the
Big5 form read as ASCII byte = 1 character, Big5 byte pair = 1 character.
"""
import html.parser
import json
import os
import re
import subprocess
import sys

# The pages in reading order: (directory, [page names]).
SOURCES = [
    ("/usr/share/debian-reference",
     ["index", "pr01"] + ["ch%02d" % i for i in range(1, 13)] + ["apa"]),
    ("/usr/share/doc/maint-guide-zh-tw/html",
     ["index", "start", "first", "modify", "dreq", "dother", "build", "checkit",
      "upload", "update", "advanced"]),
]

BLOCK = {"p", "div", "br", "tr", "li", "dt", "dd", "h1", "h2", "h3", "h4",
         "h5", "h6", "pre", "table", "thead", "tbody", "ul", "ol", "dl",
         "hr", "blockquote", "caption"}
CELL = {"td", "th"}
SKIP = {"head", "script", "style"}
NAV_CLASSES = {"navheader", "navfooter"}


class Stripper(html.parser.HTMLParser):
    """Collects the text of a page as lines: one paragraph or block a line,
    <pre> blocks line by line, table cells separated by two blanks."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.cur = []
        self.skip = 0      # depth inside head/script/style
        self.nav = 0       # depth of divs inside a navigation header/footer
        self.pre = 0

    def flush(self):
        text = "".join(self.cur)
        self.cur = []
        if self.pre:
            for line in text.split("\n"):
                line = line.expandtabs(8).rstrip()
                if line:
                    self.lines.append(line)
        else:
            text = re.sub(r"\s+", " ", text).strip()
            if text:
                self.lines.append(text)

    def handle_starttag(self, tag, attrs):
        if tag in SKIP:
            self.skip += 1
            return
        if tag == "div":
            if self.nav:
                self.nav += 1
            elif NAV_CLASSES & set((dict(attrs).get("class") or "").split()):
                self.nav = 1
        if self.skip or self.nav:
            return
        if tag in BLOCK:
            self.flush()
            if tag == "pre":
                self.pre += 1
        elif tag in CELL and self.cur:
            self.cur.append("  ")

    def handle_startendtag(self, tag, attrs):
        if tag in ("br", "hr") and not (self.skip or self.nav):
            self.flush()

    def handle_endtag(self, tag):
        if tag in SKIP:
            self.skip = max(0, self.skip - 1)
            return
        if tag == "div" and self.nav:
            self.nav -= 1
            return
        if self.skip or self.nav:
            return
        if tag in BLOCK:
            self.flush()
            if tag == "pre":
                self.pre = max(0, self.pre - 1)

    def handle_data(self, data):
        if not (self.skip or self.nav):
            self.cur.append(data)

    def text(self):
        self.flush()
        return "\n".join(self.lines) + "\n"


def page_text(path):
    with open(path, encoding="utf-8") as f:
        parser = Stripper()
        parser.feed(f.read())
        parser.close()
    text = parser.text()
    # No-break spaces become blanks; other control characters go.
    text = text.replace("\u00a0", " ")
    return "".join(c for c in text if c == "\n" or c >= " " and c != "\x7f")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    work, targets = sys.argv[1], [int(t) for t in sys.argv[2:]]
    pages = [os.path.join(d, n + ".zh-tw.html") for d, names in SOURCES for n in names]
    missing = [p for p in pages if not os.path.exists(p)]
    if missing:
        sys.exit("make_corpus: missing %s (are debian-reference-zh-tw and "
                 "maint-guide-zh-tw installed?)" % missing[0])
    utf8 = "".join(page_text(p) for p in pages).encode("utf-8")
    big5 = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "BIG5"], input=utf8,
                          stdout=subprocess.PIPE, check=False).stdout
    # iconv -c exits 1 when it dropped characters; its output is what we want.
    if not big5:
        sys.exit("make_corpus: iconv produced nothing")
    base = big5
    if len(base) > targets[0]:
        base = base[:base.rfind(b"\n", 0, targets[0]) + 1]  # "\n" is never inside a Big5 pair
    base_utf8 = subprocess.run(["iconv", "-f", "BIG5", "-t", "UTF-8"], input=base,
                               stdout=subprocess.PIPE, check=True).stdout
    chars = len(base_utf8.decode("utf-8"))
    # Cross-check: Big5 characters counted as ASCII byte = 1, pair = 1.
    big5_chars, i = 0, 0
    while i < len(base):
        i += 2 if base[i] >= 0x81 else 1
        big5_chars += 1
    if big5_chars != chars:
        sys.exit("make_corpus: %d Big5 characters but %d UTF-8 characters" % (big5_chars, chars))
    info = {"pages": pages, "text_utf8_bytes": len(utf8), "text_big5_bytes": len(big5),
            "base_big5_bytes": len(base), "base_utf8_bytes": len(base_utf8),
            "base_chars": chars, "at_signs": base.count(b"@"), "points": []}
    os.makedirs(work, exist_ok=True)
    for target in targets:
        n = max(1, round(target / len(base)))
        for ext, data in (("big5", base), ("utf8", base_utf8)):
            path = os.path.join(work, "corpus-%d.%s" % (n, ext))
            if os.path.exists(path) and os.path.getsize(path) == n * len(data):
                with open(path, "rb") as f:
                    if f.read(len(data)) == data:
                        continue            # already made from the same text
            with open(path + ".tmp", "wb") as f:
                for _ in range(n):
                    f.write(data)
            os.replace(path + ".tmp", path)
        info["points"].append({"copies": n, "big5": "corpus-%d.big5" % n,
                               "utf8": "corpus-%d.utf8" % n,
                               "big5_bytes": n * len(base), "utf8_bytes": n * len(base_utf8),
                               "chars": n * chars, "lines": n * base.count(b"\n")})
    with open(os.path.join(work, "corpus.json"), "w") as f:
        json.dump(info, f, indent=1)
    print("corpus: base text %d Big5 bytes, %d UTF-8 bytes, %d characters; copies %s"
          % (len(base), len(base_utf8), chars, " ".join(str(p["copies"]) for p in info["points"])))


if __name__ == "__main__":
    main()
