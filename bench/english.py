#!/usr/bin/env python3
"""English text through KIVO and enscript, and the -tp document of the corpus.

Usage: english.py --kivo BUILD/kivo --work DIR --bkai FILE.ttf [--corpus FILE.big5]

The English text is the GPL (base-files' /usr/share/common-licenses/GPL-3)
40 times, 1.4 MB. For KIVO in its default mode, with -tp and with -tk, and
for enscript (enscript -q -p OUT, its defaults), it measures the time to
write the document, the document's size and pages, and Ghostscript's time to
read it to its end (gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage), each
the median of RUNS runs (default 5). The targets: the -tp document within
1.5 times enscript's size, and Ghostscript's time a page within 1.5 times
enscript's.

With --corpus, the same figures for `kivo -tp -cd -fs 12 -fc3 bkai00mp` on
the benchmark corpus (mixed Chinese and English).

Writes the tables to standard output and to DIR/english.md.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def timed(argv, out_path):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdout=out, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def gs_time(doc):
    start = time.perf_counter()
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", doc],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def pages(doc):
    n = 0
    with open(doc, "rb") as f:
        for line in f:
            if line.startswith(b"%%Page:"):
                n += 1
    return n


def measure(label, argv, doc, runs):
    write = statistics.median(timed(argv, doc) for _ in range(runs))
    read = statistics.median(gs_time(doc) for _ in range(runs))
    n = pages(doc)
    return {"label": label, "write": write, "size": os.path.getsize(doc), "pages": n,
            "gs": read, "gs_page": read / max(n, 1)}


def table(rows):
    lines = ["| | time to write | document | pages | Ghostscript, whole document | a page |",
             "|---|---|---|---|---|---|"]
    for r in rows:
        lines.append("| %s | %.3f s | %.2f MB | %d | %.2f s | %.2f ms |" % (
            r["label"], r["write"], r["size"] / 1e6, r["pages"], r["gs"], r["gs_page"] * 1000))
    return "\n".join(lines)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kivo", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--bkai", required=True)
    p.add_argument("--corpus")
    a = p.parse_args()
    runs = int(os.environ.get("RUNS", "5"))
    os.environ["KIVO_NO_RC"] = "1"
    work = os.path.join(a.work, "english")
    os.makedirs(work, exist_ok=True)
    licence = open("/usr/share/common-licenses/GPL-3", "rb").read()
    text = os.path.join(work, "gpl40.txt")
    with open(text, "wb") as f:
        f.write(licence * 40)
    fonts = ["-fp", os.path.dirname(a.bkai), "-fc3", os.path.splitext(os.path.basename(a.bkai))[0]]
    doc = lambda name: os.path.join(work, name)
    rows = [
        measure("KIVO fixed", [a.kivo] + fonts + [text], doc("fixed.ps"), runs),
        measure("KIVO `-tp`", [a.kivo, "-tp"] + fonts + [text], doc("tp.ps"), runs),
        measure("KIVO `-tk`", [a.kivo, "-tk"] + fonts + [text], doc("tk.ps"), runs),
        measure("enscript", ["enscript", "-q", "-p", "-", text], doc("enscript.ps"), runs),
    ]
    tp, ens = rows[1], rows[3]
    size_ratio = tp["size"] / ens["size"]
    page_ratio = tp["gs_page"] / ens["gs_page"]
    out = ["English text: the GPL 40 times (%.2f MB), medians of %d runs" % (len(licence) * 40 / 1e6, runs),
           "", table(rows), "",
           "`-tp` against enscript: document %.2f times its size (target 1.5), Ghostscript %.2f times its "
           "time a page (target 1.5): %s" % (size_ratio, page_ratio,
                                             "met" if size_ratio <= 1.5 and page_ratio <= 1.5 else "NOT met")]
    if a.corpus:
        corpus_rows = [measure("KIVO `-tp`, corpus", [a.kivo, "-tp", "-cd", "-fs", "12"] + fonts + [a.corpus],
                               doc("corpus-tp.ps"), runs)]
        out += ["", "The corpus (%s), `kivo -tp -cd -fs 12`" % os.path.basename(a.corpus), "",
                table(corpus_rows)]
    report = "\n".join(out) + "\n"
    sys.stdout.write(report)
    with open(os.path.join(a.work, "english.md"), "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
