#!/usr/bin/env python3
"""KIVO's own PDF on the benchmark corpus: its cost against KIVO's PostScript
and against `kivo -tp | ps2pdf`, and what a reader gets out of it.

Usage: pdf_bench.py --kivo BUILD/kivo --work DIR --bkai FILE.ttf
                    --noto NotoSansCJK-Regular.ttc
                    [--pdf-from kivo|ps2pdf] [--points first|ends|all]

The corpus is the one make_corpus.py made under DIR/corpus (bench/run.sh
makes it); --points takes its first point (536 KB), its first and last
(536 KB and 60 MB, the default; with --pdf-from ps2pdf the first alone
unless asked) or all of them. For each point and each
font (AR PL KaitiM Big5 from bkai00mp.ttf, Noto Sans CJK TC from the
collection), with `-cd -fs 12 -tw` on Letter paper (KIVO's default):

  KIVO PDF         kivo -o OUT.pdf -cd -fs 12 -tw -fp DIR -fc3 NAME corpus.big5
  KIVO PostScript  the same without -o, standard output to OUT.ps
  -tp | ps2pdf     bash -o pipefail -c 'kivo -tp ... corpus.big5 | ps2pdf - OUT.pdf'
                   (at the first point only: ps2pdf takes minutes on the larger
                   ones; PS2PDF_ALL=1 runs it at every point). Reading a pipe,
                   ps2pdf takes some 2.5 times as long as on the same document
                   in a file (5.8 s against 2.2 s at 536 KB with bkai00mp).

each RUNS times (median), the cases of a round one after the other, the
order turned every round; ratios are medians of the rounds' ratios. Every
run writes its document to a file under DIR/pdf-out (the PDF needs one, so
the PostScript gets one too). Time is wall-clock time; peak memory is the
ru_maxrss of the child (of the larger of kivo and ps2pdf's Ghostscript for the
pipeline), through /usr/bin/time as bench.py measures it.

Of each PDF of the first point, as a reader sees it:
  - its size and pages (pdfinfo), and whether `qpdf --check` passes (exit
    status 0, nothing said);
  - the rows of pdffonts and whether every font is embedded, a subset unless
    it is Type 3, and has a ToUnicode map;
  - the text fraction: the share of the corpus's characters (UTF-8 form,
    blanks left out) that `pdftotext -layout -enc UTF-8` gives back in order,
    the longest common subsequence by `diff -d` on one character a line, as
    bench/pdf_text_order.py counts it (-layout: the reading order drops the
    hyphens -tw leaves at line ends).

--pdf-from kivo (the default) needs KIVO's PDF writer: when `kivo --help`
lists no -o switch the script stops and says so. --pdf-from ps2pdf measures
today's way in its place: the "KIVO PDF" case is then the -tp | ps2pdf
pipeline itself.

Settings from the environment: RUNS [5], TIMEOUT seconds a run may take
[900], PS2PDF_ALL [0]. Writes the tables to standard output and to
DIR/pdf.md (a "|" in a cell written "\\|", as markdown has it), the raw runs to
DIR/pdf.json.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import MB, fmt_ratio, fmt_s, md_table, measure, med, size_label  # noqa: E402

COMMON = ["-cd", "-fs", "12", "-tw"]

# The blanks the count leaves out, as tests/support/pdf_checks.cc does:
# Unicode White_Space and the zero-width characters.
BLANKS = set("\t\n\v\f\r \x85\xa0\u1680\u2028\u2029\u202f\u205f\u2060\u3000\ufeff") | {
    chr(c) for c in range(0x2000, 0x200E)}


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def pdf_switch(kivo):
    """The switch KIVO's help lists for writing PDF (-o, or -of), or None."""
    try:
        out = subprocess.run([kivo, "--help"], capture_output=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    text = out.decode("latin-1")  # Big5 when not on a terminal; the switches are ASCII
    m = re.search(r"(?:^|\s)(-of?)(?=\s)", text)
    return m.group(1) if m else None


def fonts_from(args):
    def kivo_font(path):
        return ["-fp", os.path.dirname(path), "-fc3", os.path.splitext(os.path.basename(path))[0]]
    return [{"key": "bkai", "label": "bkai00mp", "kivo": kivo_font(args.bkai)},
            {"key": "noto", "label": "Noto Sans CJK TC", "kivo": kivo_font(args.noto)}]


class Case:
    def __init__(self, key, label, kind, font, argv, doc, stdout_to_doc):
        self.key, self.label, self.kind, self.font = key, label, kind, font
        self.argv, self.doc, self.stdout_to_doc = argv, doc, stdout_to_doc
        self.runs = []
        self.failed = None

    def good(self):
        return [r for r in self.runs if r is not None and r.ok]


def pipeline(kivo, args, pdf):
    """bash running kivo -tp ARGS | ps2pdf - PDF, failing when either fails."""
    return ["bash", "-o", "pipefail", "-c", 'k="$1"; o="$2"; shift 2; "$k" -tp "$@" | ps2pdf - "$o"',
            "bash", kivo, pdf] + args


def make_cases(point, font, args, out, first, switch):
    big5 = os.path.join(args.work, "corpus", point["big5"])
    run_args = COMMON + font["kivo"] + [big5]
    stem = "%s-%d" % (font["key"], point["copies"])
    cases = []
    pdf = os.path.join(out, stem + ".pdf")
    if args.pdf_from == "kivo":
        argv = [args.kivo, switch, pdf] if switch == "-o" else [args.kivo, "-of", "pdf"]
        cases.append(Case("pdf-" + stem, "KIVO PDF %s" % font["label"], "pdf", font["key"],
                          argv + run_args, pdf, switch != "-o"))
    else:
        cases.append(Case("pdf-" + stem, "kivo -tp \\| ps2pdf %s (as KIVO PDF)" % font["label"],
                          "pdf", font["key"], pipeline(args.kivo, run_args, pdf), pdf, False))
    ps = os.path.join(out, stem + ".ps")
    cases.append(Case("ps-" + stem, "KIVO PostScript %s" % font["label"], "ps", font["key"],
                      [args.kivo] + run_args, ps, True))
    if args.pdf_from == "kivo" and (first or os.environ.get("PS2PDF_ALL") == "1"):
        tp = os.path.join(out, stem + "-tp-ps2pdf.pdf")
        cases.append(Case("tp-" + stem, "kivo -tp \\| ps2pdf %s" % font["label"], "pipe",
                          font["key"], pipeline(args.kivo, run_args, tp), tp, False))
    return cases


def run_case(case, out, timeout):
    if case.failed:
        case.runs.append(None)
        return
    err = os.path.join(out, case.key + ".err")
    r = measure(case.argv, case.doc if case.stdout_to_doc else os.devnull, err, timeout)
    if not r.ok:
        with open(err, "rb") as f:
            said = f.read(4000).decode("utf-8", "replace").strip().splitlines()
        case.failed = ("> %d s (killed)" % timeout if r.timed_out else
                       "failed (status %d): %s" % (r.rc, said[-1] if said else ""))
    case.runs.append(r)


def paired(a, b):
    return [x.wall / y.wall for x, y in zip(a.runs, b.runs)
            if x is not None and y is not None and x.ok and y.ok and y.wall > 0]


def tool(argv, timeout):
    try:
        return subprocess.run(argv, capture_output=True, timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        return subprocess.CompletedProcess(argv, -1, b"", str(e).encode())


def pdf_pages(pdf, timeout):
    r = tool(["pdfinfo", pdf], timeout)
    m = re.search(rb"^Pages:\s*(\d+)", r.stdout, re.M)
    return int(m.group(1)) if m else None


def qpdf_verdict(pdf, timeout):
    r = tool(["qpdf", "--check", pdf], timeout)
    if r.returncode == 0 and not r.stderr:
        return "passes"
    said = (r.stderr or r.stdout).decode("utf-8", "replace").strip().splitlines()
    return "status %d: %s" % (r.returncode, said[0] if said else "")


def pdffonts_rows(pdf, timeout):
    """The rows of pdffonts as (name, type, embedded, subset, unicode), read
    from each row's end as tests/support/pdf_checks.cc reads them."""
    r = tool(["pdffonts", pdf], timeout)
    lines = r.stdout.decode("utf-8", "replace").splitlines()
    rows = []
    for line in lines[2:]:
        w = line.split()
        if len(w) < 8:
            continue
        name, _, rest = line.rsplit(None, 6)[0].partition(" ")
        rows.append((name, " ".join(rest.split()), w[-5] == "yes", w[-4] == "yes", w[-3] == "yes"))
    return rows, r.returncode


def fonts_verdict(rows):
    faults = []
    for name, ftype, emb, sub, uni in rows:
        why = [w for w, bad in (("not embedded", not emb),
                                ("not a subset", not sub and ftype != "Type 3"),
                                ("no ToUnicode", not uni)) if bad]
        if why:
            faults.append("%s (%s): %s" % (name, ftype, ", ".join(why)))
    return faults


def text_fraction(source_path, pdf, timeout):
    """(in order, of, note) for the PDF's text against the source."""
    r = tool(["pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"], timeout)
    if r.returncode != 0:
        return None, None, "pdftotext failed"
    with open(source_path, encoding="utf-8") as f:
        a = [c for c in f.read() if c not in BLANKS]
    b = [c for c in r.stdout.decode("utf-8", "replace") if c not in BLANKS]
    with tempfile.TemporaryDirectory() as tmp:
        pa, pb = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        for path, chars in ((pa, a), (pb, b)):
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(chars) + "\n")
        d = tool(["diff", "-d", pa, pb], timeout)
    if d.returncode not in (0, 1):
        return None, len(a), "diff -d: > %d s" % timeout if d.returncode == -1 else "diff failed"
    lost = sum(1 for line in d.stdout.split(b"\n") if line.startswith(b"< "))
    return len(a) - lost, len(a), ""


def main():
    os.environ["KIVO_NO_RC"] = "1"
    ap = argparse.ArgumentParser()
    ap.add_argument("--kivo", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--bkai", required=True)
    ap.add_argument("--noto", required=True)
    ap.add_argument("--pdf-from", choices=["kivo", "ps2pdf"], default="kivo")
    ap.add_argument("--points", choices=["first", "ends", "all"],
                    help="default: ends, or first with --pdf-from ps2pdf")
    args = ap.parse_args()
    runs = int(os.environ.get("RUNS", "5") or 5)
    timeout = int(os.environ.get("TIMEOUT", "900") or 900)
    if runs < 1:
        sys.exit("pdf_bench: RUNS must be at least 1")

    switch = pdf_switch(args.kivo)
    if args.pdf_from == "kivo" and switch is None:
        sys.exit("pdf_bench: `%s --help` lists no -o switch: this KIVO cannot write PDF yet.\n"
                 "Run with --pdf-from ps2pdf to measure `kivo -tp | ps2pdf` in its place."
                 % args.kivo)
    for f in (args.bkai, args.noto):
        if not os.path.exists(f):
            sys.exit("pdf_bench: no font %s" % f)
    with open(os.path.join(args.work, "corpus", "corpus.json")) as f:
        corpus = json.load(f)
    points = corpus["points"]
    which = args.points or ("ends" if args.pdf_from == "kivo" else "first")
    points = {"first": points[:1], "ends": points[:1] + points[1:][-1:], "all": points}[which]
    out = os.path.join(args.work, "pdf-out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    fonts = fonts_from(args)

    started = time.time()
    results = []
    for i, point in enumerate(points):
        log("point %s (%d copies)" % (size_label(point), point["copies"]))
        cases = []
        for font in fonts:
            cases += make_cases(point, font, args, out, i == 0, switch)
        for rnd in range(runs):
            log("  round %d of %d" % (rnd + 1, runs))
            for c in (cases if rnd % 2 == 0 else list(reversed(cases))):
                run_case(c, out, timeout)
        results.append((point, cases))

    # What a reader gets out of the first point's PDFs.
    point0, cases0 = results[0]
    source = os.path.join(args.work, "corpus", point0["utf8"])
    readings = []
    for c in cases0:
        if c.kind == "ps":
            continue
        entry = {"case": c.label, "pdf": c.doc}
        if c.failed or not os.path.exists(c.doc):
            entry["failed"] = c.failed or "no PDF"
        else:
            log("  reading %s" % c.doc)
            entry["qpdf"] = qpdf_verdict(c.doc, timeout)
            entry["fonts"], _ = pdffonts_rows(c.doc, timeout)
            entry["font_faults"] = fonts_verdict(entry["fonts"])
            entry["in_order"], entry["of"], entry["note"] = text_fraction(source, c.doc, timeout)
        readings.append(entry)
    elapsed = time.time() - started

    lines = ["## KIVO's PDF: `-cd -fs 12 -tw`, Letter, the benchmark corpus", ""]
    lines.append("- PDF from: %s; KIVO %s; %d runs a figure (median), %.0f s in all" % (
        "KIVO (`%s`)" % switch if args.pdf_from == "kivo" else
        "`kivo -tp \\| ps2pdf` standing in for KIVO's own (no -o yet)", args.kivo, runs, elapsed))
    lines.append("")
    header = ["case", "runs", "median s", "min-max s", "ns/char", "peak RSS MB", "document MB",
              "B/char", "pages", "PDF/PostScript", "PDF/(-tp \\| ps2pdf)"]
    for point, cases in results:
        rows = []
        for c in cases:
            good = c.good()
            if not good:
                rows.append([c.label, c.failed or "-"])
                continue
            t = med([r.wall for r in good])
            size = os.path.getsize(c.doc) if os.path.exists(c.doc) else None
            pages = pdf_pages(c.doc, timeout) if size and c.kind != "ps" else None
            ratio_ps = ratio_pipe = ""
            if c.kind == "pdf":
                ps = next(x for x in cases if x.kind == "ps" and x.font == c.font)
                pipe = next((x for x in cases if x.kind == "pipe" and x.font == c.font), None)
                pr = paired(c, ps)
                ratio_ps = fmt_ratio(med(pr)) if pr else "-"
                pp = paired(c, pipe) if pipe else []
                ratio_pipe = fmt_ratio(med(pp)) if pp else "-"
            rows.append([c.label, str(len(good)), fmt_s(t),
                         "%s-%s" % (fmt_s(min(r.wall for r in good)), fmt_s(max(r.wall for r in good))),
                         "%.0f" % (t / point["chars"] * 1e9),
                         "%.1f" % (max(r.rss for r in good) / MB),
                         "%.2f" % (size / MB) if size else "-",
                         "%.2f" % (size / point["chars"]) if size else "-",
                         str(pages) if pages else "", ratio_ps, ratio_pipe])
        lines.append("### %s: %s Big5 bytes, %s characters" % (
            size_label(point), "{:,}".format(point["big5_bytes"]), "{:,}".format(point["chars"])))
        lines.append("")
        lines.append(md_table(header, rows))
        lines.append("")
    lines.append("### What a reader gets from the %s PDFs" % size_label(point0))
    lines.append("")
    rows = []
    for e in readings:
        if "failed" in e:
            rows.append([e["case"], e["failed"]])
            continue
        fonts = "; ".join("%s %s%s%s%s" % (n, t, "" if emb else " not embedded",
                                           " subset" if sub else "", " ToUnicode" if uni else "")
                          for n, t, emb, sub, uni in e["fonts"])
        frac = ("%d of %d (%.4f)" % (e["in_order"], e["of"], e["in_order"] / max(e["of"], 1))
                if e["in_order"] is not None else e["note"])
        rows.append([e["case"], e["qpdf"], fonts or "none",
                     "passes" if not e["font_faults"] else "%d at fault" % len(e["font_faults"]),
                     frac])
    lines.append(md_table(["PDF", "qpdf --check", "pdffonts rows", "fonts embedded, subset, "
                           "ToUnicode", "text in order (pdftotext -layout)"], rows,
                          ["l", "l", "l", "l", "r"]))
    faults = [(e["case"], f) for e in readings for f in e.get("font_faults", [])]
    if faults:
        lines.append("")
        lines.append("Fonts at fault:")
        lines.append("")
        for case, f in faults:
            lines.append("- %s: %s" % (case, f))
    text = "\n".join(lines) + "\n"
    with open(os.path.join(args.work, "pdf.md"), "w") as f:
        f.write(text)
    raw = {"runs": runs, "pdf_from": args.pdf_from, "switch": switch, "readings": readings,
           "points": [{"point": p, "cases": [{"key": c.key, "label": c.label, "argv": c.argv,
                                              "failed": c.failed,
                                              "runs": [r.as_dict() if r else None for r in c.runs]}
                                             for c in cases]} for p, cases in results]}
    with open(os.path.join(args.work, "pdf.json"), "w") as f:
        json.dump(raw, f, indent=1)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
