#!/usr/bin/env python3
"""The CUPS filter kivotopdf on the benchmark corpus: its time against
`kivo -o x.pdf` with the same switches and against cups-filters' texttopdf,
and what each PDF holds.

Usage: cups_filter_bench.py --build BUILD [--work DIR]

BUILD holds kivo and kivotopdf (a Release build: bench/run.sh makes
build-release/; configure it with the tests off and libcups2-dev installed).
The corpus is make_corpus.py's first point (536 KB), made under
DIR/corpus (bench/work by default) when it is not there; its UTF-8 form is
the text CUPS would hand a filter, and its Big5 form the text a Big5 user
prints. Each case runs RUNS times (median, wall-clock), the cases of a
round one after the other:

  kivo -o       kivo -cn -cd -ffa -of pdf -pw 612 -pl 792 -ml 36 -mb 36
                -mr 36 -mt 36 -tw -o OUT.pdf corpus (the filter's own run)
  kivotopdf     kivotopdf 1 user title 1 '' corpus > OUT.pdf, no PPD
  texttopdf     /usr/lib/cups/filter/texttopdf 1 user title 1 '' corpus
                > OUT.pdf, CHARSET=utf-8 and CUPS_DATADIR=/usr/share/cups
                as cupsd sets them, no PPD

Of each PDF: its size, the characters drawn as boxes (KIVO: what its
missing-glyph report counts; texttopdf: the uses of glyph 0, .notdef, in
its uncompressed Identity-H strings), the share of the text's characters
(blanks aside, counted as a multiset) that pdftotext -layout gives back, and
pdffonts' embedded/subset/ToUnicode columns.

Settings from the environment: RUNS [7]. Writes the tables to standard
output and to DIR/cups_filter.md.
"""
import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTTOPDF = "/usr/lib/cups/filter/texttopdf"
SWITCHES = ["-cn", "-cd", "-ffa", "-of", "pdf", "-pw", "612", "-pl", "792", "-ml", "36",
            "-mb", "36", "-mr", "36", "-mt", "36", "-tw"]


def run(argv, out_path, env=None):
    """One run, its standard output to out_path; (seconds, stderr)."""
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        p = subprocess.run(argv, stdout=out, stderr=subprocess.PIPE, env=env)
        seconds = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("%s failed (%d): %s" % (argv[0], p.returncode, p.stderr.decode(errors="replace")))
    return seconds, p.stderr.decode(errors="replace")


def squeezed(text):
    return re.sub(r"[\s\u00a0\u3000]", "", text)


def given_back(pdf, source):
    """The share of the source's characters that pdftotext gives back."""
    out = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"],
                         capture_output=True, text=True, errors="replace").stdout
    want = collections.Counter(squeezed(source))
    got = collections.Counter(squeezed(out))
    kept = sum(min(n, got[c]) for c, n in want.items())
    return kept / max(1, sum(want.values()))


def texttopdf_boxes(pdf, work):
    qdf = os.path.join(work, "qdf.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, qdf], check=False)
    data = open(qdf, "rb").read()
    boxes = 0
    for m in re.finditer(rb"<([0-9a-fA-F]+)> ?Tj", data):
        h = m.group(1)
        boxes += sum(1 for i in range(0, len(h) - 3, 4) if h[i:i + 4] == b"0000")
    return boxes


def kivo_boxes(stderr):
    return sum(int(m.group(1)) for m in re.finditer(r"has no glyph for (\d+) character", stderr))


def fonts(pdf):
    rows = subprocess.run(["pdffonts", pdf], capture_output=True, text=True).stdout.splitlines()[2:]
    flags = collections.Counter(" ".join(r.split()[-5:-2]) for r in rows)
    return ", ".join("%d x %s" % (n, f) for f, n in sorted(flags.items())) or "none"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", default=os.path.join(HERE, "work"))
    a = ap.parse_args()
    kivo = os.path.join(a.build, "kivo")
    kivotopdf = os.path.join(a.build, "kivotopdf")
    for p in (kivo, kivotopdf, TEXTTOPDF):
        if not os.access(p, os.X_OK):
            sys.exit("missing: " + p)
    corpus = os.path.join(a.work, "corpus")
    if not os.path.exists(os.path.join(corpus, "corpus-1.utf8")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), corpus, "548864"],
                       check=True)
    out_dir = os.path.join(a.work, "cups-out")
    os.makedirs(out_dir, exist_ok=True)
    runs = int(os.environ.get("RUNS", "7"))
    env = dict(os.environ, KIVO_NO_RC="1")
    env.pop("PPD", None)
    t2p_env = dict(env, CHARSET="utf-8", CUPS_DATADIR="/usr/share/cups")
    lines = []
    timing = ["| text | kivo -o | kivotopdf | texttopdf | kivotopdf / kivo -o |"
              " kivotopdf / texttopdf |", "|---|---|---|---|---|---|"]
    table = ["| text | PDF | bytes | boxes | text given back | fonts (emb sub uni) |",
             "|---|---|---|---|---|---|"]
    for form in ("utf8", "big5"):
        text = os.path.join(corpus, "corpus-1." + form)
        source = open(os.path.join(corpus, "corpus-1.utf8"), encoding="utf-8").read()
        cases = {
            "kivo -o": lambda o: run([kivo] + SWITCHES + ["-o", o, text], os.devnull, env),
            "kivotopdf": lambda o: run([kivotopdf, "1", "user", "title", "1", "", text], o, env),
            "texttopdf": lambda o: run([TEXTTOPDF, "1", "user", "title", "1", "", text], o,
                                       t2p_env),
        }
        times = collections.defaultdict(list)
        said = {}
        for _ in range(runs):
            for name, case in cases.items():
                out = os.path.join(out_dir, "%s-%s.pdf" % (name.split()[0], form))
                seconds, err = case(out)
                times[name].append(seconds)
                said[name] = err
        med = {n: statistics.median(t) for n, t in times.items()}
        size = os.path.getsize(text)
        timing.append("| corpus %s (%d KB) | %.3f s | %.3f s | %.3f s | %.2f | %.2f |" % (
            form, size // 1024, med["kivo -o"], med["kivotopdf"], med["texttopdf"],
            med["kivotopdf"] / med["kivo -o"], med["kivotopdf"] / med["texttopdf"]))
        for name in ("kivotopdf", "texttopdf"):
            pdf = os.path.join(out_dir, "%s-%s.pdf" % (name, form))
            boxes = (kivo_boxes(said[name]) if name == "kivotopdf"
                     else texttopdf_boxes(pdf, out_dir))
            table.append("| corpus %s | %s | %d | %d | %.1f %% | %s |" % (
                form, name, os.path.getsize(pdf), boxes, 100 * given_back(pdf, source),
                fonts(pdf)))
    lines = ["Time (median of %d runs, wall clock)" % runs, ""] + timing + [""] + \
            ["What the PDFs hold", ""] + table
    report = "\n".join(lines) + "\n"
    sys.stdout.write(report)
    with open(os.path.join(a.work, "cups_filter.md"), "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
