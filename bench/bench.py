#!/usr/bin/env python3
"""Runs KIVO's benchmark cases on the corpus that make_corpus.py made and
prints the table (also written to WORK/results.md, raw runs to results.json).

Usage: bench.py --kivo BUILD/kivo --work DIR --bkai FILE.ttf --ukai FILE.ttc
                [--noto NotoSansCJK-Regular.ttc]

Settings come from the environment (bench/run.sh sets them):
  RUNS             runs of each timed figure (median taken)            [5]
  PAPS_LARGE_RUNS  paps runs at points of 10 MB or more (paps is slow) [3]
  TIMEOUT          seconds after which a run is killed, "> T s"       [900]
  GS_PAGES         pages handed to Ghostscript for the per-page time   [50]
  QUICK            1 marks the table as a smoke run                    [0]
  KEEP_OUTPUT      1 keeps the documents of every point, not just the first

Cases, for each corpus point and each font:
  KIVO fixed and KIVO -tk on the Big5 form: kivo -cd -fs 12 -fp DIR -fc3 NAME
  KIVO fixed on the UTF-8 form, the file paps reads (no Ghostscript run: its
    pages are the Big5 form's)
  paps on the UTF-8 form: paps --paper=letter --font="FAMILY 12" (KIVO's paper,
    margins 36 pt as KIVO's; FAMILY is the fontconfig family of the same file)
  cat of each KIVO document to /dev/null, the floor for moving that many bytes
and, on the first point, Ghostscript (nullpage device) on pages 1..GS_PAGES of
each document.

Timed runs write standard output to /dev/null, the same sink as cat's, so a
figure is the program's own cost and not the file system's; one extra run of
each case (not in the medians) writes the document under WORK/out/ for the
byte count, the page count, cat and Ghostscript. Within a round every case
runs once, KIVO and paps alternating (the order flips every round), and a
ratio is the median of the per-round ratios. Time is wall-clock time; peak
memory is the child's ru_maxrss from wait4(). Characters are those of the UTF-8
text (equal to the Big5 count with an ASCII byte or a Big5 pair as one).
"""
import argparse
import datetime
import json
import os
import platform
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import time

MB = 1e6  # sizes and memory in decimal megabytes

ENV_DEFAULTS = {"RUNS": 5, "PAPS_LARGE_RUNS": 3, "TIMEOUT": 900, "GS_PAGES": 50,
                "QUICK": 0, "KEEP_OUTPUT": 0}

GS_ARGS = ["gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage"]


# ---------------------------------------------------------------- running

class Run:
    """One finished process: wall seconds, CPU seconds, peak RSS bytes."""

    def __init__(self, wall, cpu, rss, rc, timed_out, err):
        self.wall, self.cpu, self.rss, self.rc = wall, cpu, rss, rc
        self.timed_out, self.err = timed_out, err

    @property
    def ok(self):
        return self.rc == 0 and not self.timed_out

    def as_dict(self):
        return {"wall_s": round(self.wall, 6), "cpu_s": round(self.cpu, 6),
                "maxrss_bytes": self.rss, "rc": self.rc, "timed_out": self.timed_out}


def first_error_line(path):
    """The first message line of a standard error file, without KIVO's page
    progress marks ([1][2]...)."""
    try:
        with open(path, "rb") as f:
            data = f.read(1 << 20).decode("utf-8", "replace")
    except OSError:
        return ""
    for line in data.splitlines():
        line = re.sub(r"^(\[-?\d+\])+", "", line).strip()
        if line:
            return line
    return ""


def measure(argv, stdout_path, stderr_path, timeout):
    """Runs argv with no standard input, standard output to stdout_path
    (os.devnull for timed runs), standard error to stderr_path.

    The program runs under /usr/bin/time, which forks it from its own small
    process: the peak RSS of a child forked straight from Python would start
    from Python's own (Linux keeps the larger of the two across exec). Wall
    time is taken here; CPU time is that of time and its child, from wait4()."""
    rss_path = stderr_path + ".rss"
    with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
        t0 = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_path, "--"] + argv,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                start_new_session=True)
        pidfd = os.pidfd_open(proc.pid)
        try:
            ready, _, _ = select.select([pidfd], [], [], timeout)
            timed_out = not ready
            if timed_out:
                os.killpg(proc.pid, signal.SIGKILL)   # time and the program
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - t0
        finally:
            os.close(pidfd)
        proc.returncode = os.waitstatus_to_exitcode(status)
    rss = 0
    try:
        with open(rss_path) as f:
            last = f.read().split()
        rss = int(last[-1]) * 1024 if last and last[-1].isdigit() else 0
    except OSError:
        pass
    return Run(wall, usage.ru_utime + usage.ru_stime, rss, proc.returncode, timed_out, "")


class Case:
    """A program run on one corpus point: its runs and its kept document."""

    def __init__(self, key, label, kind, font, argv, doc):
        self.key, self.label, self.kind, self.font = key, label, kind, font
        self.argv, self.doc = argv, doc
        self.runs = []           # timed runs, one per round it ran in (None: skipped)
        self.failed = None       # message when the case could not run
        self.doc_bytes = None
        self.pages = None
        self.trailer_pages = None
        self.keep_run = None

    def good_runs(self):
        return [r for r in self.runs if r is not None and r.ok]

    def timed_out(self):
        runs = [self.keep_run] + self.runs
        return next((r for r in runs if r is not None and r.timed_out), None)


def doc_pages(path):
    """The number of %%Page: comments in a document, and the count its
    trailer gives (%%Pages: N), when there is one."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        f.seek(max(0, size - 8192))
        tail = f.read()
        f.seek(0)
        count, carry = 0, b"\n"
        while True:
            block = f.read(1 << 24)
            if not block:
                break
            data = carry[-7:] + block   # a mark across the seam counts once
            count += data.count(b"\n%%Page:")
            carry = block
    found = re.findall(rb"^%%Pages:\s*(-?\d+)", tail, re.M)
    return count, (int(found[-1]) if found else None)


# ---------------------------------------------------------------- stats

def med(values):
    return statistics.median(values) if values else None


def paired_ratios(a, b):
    """Per-round ratios a/b over the rounds where both ran and finished."""
    return [x.wall / y.wall for x, y in zip(a.runs, b.runs)
            if x is not None and y is not None and x.ok and y.ok and y.wall > 0]


def fmt_s(v):
    if v is None:
        return "-"
    if v >= 100:
        return "%.1f" % v
    if v >= 10:
        return "%.2f" % v
    return "%.3f" % v


def fmt_ratio(v):
    if v is None:
        return "-"
    return "%.3f" % v if v < 1 else "%.2f" % v


def md_table(header, rows, align=None):
    """A markdown table padded so that it also reads as plain text."""
    cols = len(header)
    rows = [list(r) + [""] * (cols - len(r)) for r in rows]
    align = align or ["l"] + ["r"] * (cols - 1)
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(cols)]

    def cell(text, i):
        return str(text).ljust(widths[i]) if align[i] == "l" else str(text).rjust(widths[i])

    lines = ["| " + " | ".join(cell(h, i) for i, h in enumerate(header)) + " |",
             "|" + "|".join(("-" * (widths[i] + 1) + ":") if align[i] == "r"
                            else (":" + "-" * (widths[i] + 1)) for i in range(cols)) + "|"]
    for r in rows:
        lines.append("| " + " | ".join(cell(c, i) for i, c in enumerate(r)) + " |")
    return "\n".join(lines)


# ---------------------------------------------------------------- set-up

def env_settings():
    s = {}
    for k, d in ENV_DEFAULTS.items():
        v = os.environ.get(k, "")
        try:
            s[k] = int(v) if v != "" else d
        except ValueError:
            sys.exit("bench: %s=%r is not a number" % (k, v))
    if s["RUNS"] < 1 or s["PAPS_LARGE_RUNS"] < 1 or s["GS_PAGES"] < 1:
        sys.exit("bench: RUNS, PAPS_LARGE_RUNS and GS_PAGES must be at least 1")
    return s


def tool_output(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def ttc_face(path, family):
    """The face index of FAMILY in a collection, from fc-query."""
    out = tool_output(["fc-query", "-f", "%{index}\t%{family}\n", path])
    for line in out.splitlines():
        idx, _, fams = line.partition("\t")
        if family in fams.split(","):
            return int(idx)
    return None


def fonts_from(args):
    """The font set-ups: KIVO's switches and paps's family for one file. Noto
    Sans CJK (OpenType, CFF outlines) is the third when its file is given;
    KIVO takes its TC face by default."""
    tw_face = ttc_face(args.ukai, "AR PL UKai TW")
    fonts = [
        {"key": "bkai", "file": args.bkai, "paps_family": "AR PL KaitiM Big5",
         "kivo_label": os.path.basename(args.bkai),
         "kivo": ["-fp", os.path.dirname(args.bkai), "-fc3",
                  os.path.splitext(os.path.basename(args.bkai))[0]]},
        {"key": "ukai", "file": args.ukai, "paps_family": "AR PL UKai TW",
         "kivo_label": "%s:%s" % (os.path.basename(args.ukai), tw_face),
         "kivo": ["-fp", os.path.dirname(args.ukai), "-fc3",
                  "%s:%s" % (os.path.splitext(os.path.basename(args.ukai))[0],
                             tw_face if tw_face is not None else 2)]},
    ]
    if args.noto:
        fonts.append({"key": "noto", "file": args.noto, "paps_family": "Noto Sans CJK TC",
                      "kivo_label": os.path.basename(args.noto),
                      "kivo": ["-fp", os.path.dirname(args.noto), "-fc3",
                               os.path.splitext(os.path.basename(args.noto))[0]]})
    return fonts


def paps_font_problem(font):
    """Why paps would not use the same file for the family, if it would not
    (fontconfig falls back to another font without a word)."""
    got = tool_output(["fc-match", "-f", "%{file}", font["paps_family"]])
    if os.path.realpath(got) != os.path.realpath(font["file"]):
        return "fontconfig gives %s for %r, not %s" % (got or "nothing",
                                                        font["paps_family"], font["file"])
    return None


def make_cases(point, fonts, kivo, work):
    big5 = os.path.join(work, "corpus", point["big5"])
    utf8 = os.path.join(work, "corpus", point["utf8"])
    n = point["copies"]
    out = os.path.join(work, "out")
    cases = []
    for f in fonts:
        for mode, extra in (("fixed", []), ("-tk", ["-tk"])):
            key = "kivo-%s-%s-%d" % (f["key"], "kern" if extra else "fixed", n)
            cases.append(Case(key, "KIVO %s %s" % (f["kivo_label"], mode), "kivo", f["key"],
                              [kivo, "-cd", "-fs", "12"] + f["kivo"] + extra + [big5],
                              os.path.join(out, key + ".ps")))
        # The same text in UTF-8, the very file paps reads.
        key = "kivo-%s-utf8-%d" % (f["key"], n)
        cases.append(Case(key, "KIVO %s fixed UTF-8" % f["kivo_label"], "kivo", f["key"],
                          [kivo, "-cd", "-fs", "12"] + f["kivo"] + [utf8],
                          os.path.join(out, key + ".ps")))
        key = "paps-%s-%d" % (f["key"], n)
        cases.append(Case(key, "paps %s 12" % f["paps_family"], "paps", f["key"],
                          ["paps", "--paper=letter", "--font=%s 12" % f["paps_family"], utf8],
                          os.path.join(out, key + ".ps")))
    return cases


# ---------------------------------------------------------------- phases

def log(msg):
    print(msg, file=sys.stderr, flush=True)


def keep_run(case, work, timeout, problem=None):
    """The run that writes the document (also a warm-up); marks failures."""
    if problem:
        case.failed = problem
        return
    err = os.path.join(work, "out", case.key + ".err")
    r = measure(case.argv, case.doc, err, timeout)
    case.keep_run = r
    if r.timed_out:
        case.failed = "> %d s (killed)" % timeout
    elif r.rc != 0:
        case.failed = "failed: %s" % (first_error_line(err) or "exit status %d" % r.rc)
    else:
        case.doc_bytes = os.path.getsize(case.doc)
        case.pages, case.trailer_pages = doc_pages(case.doc)


def timed(case, work, timeout):
    if case.failed:
        case.runs.append(None)
        return
    err = os.path.join(work, "out", case.key + ".timed.err")
    r = measure(case.argv, os.devnull, err, timeout)
    if not r.ok:
        case.failed = ("> %d s (killed)" % timeout if r.timed_out else
                       "failed: %s" % (first_error_line(err) or "exit status %d" % r.rc))
    case.runs.append(r)


def run_point(point, cases, cats, settings, work):
    runs = settings["RUNS"]
    paps_runs = runs if point["big5_bytes"] < 10 * MB else min(runs, settings["PAPS_LARGE_RUNS"])
    timeout = settings["TIMEOUT"]
    for c in cases:
        log("  %s: writing the document" % c.label)
        keep_run(c, work, timeout, getattr(c, "problem", None))
        if c.failed:
            log("    %s" % c.failed)
    for k, cat in cats.items():
        if k.failed:
            cat.failed = "no KIVO document"
    by_font = {}
    for c in cases:
        by_font.setdefault(c.font, []).append(c)
    for rnd in range(runs):
        log("  round %d of %d%s" % (rnd + 1, runs,
                                     "" if rnd < paps_runs else " (no paps)"))
        fonts = list(by_font)
        if rnd % 2:
            fonts.reverse()
        for f in fonts:
            seq = by_font[f] if rnd % 2 == 0 else list(reversed(by_font[f]))
            for c in seq:
                if c.kind == "paps" and rnd >= paps_runs:
                    c.runs.append(None)
                    continue
                if c.kind == "paps" and c.timed_out():
                    c.runs.append(None)    # one timeout is enough
                    continue
                timed(c, work, timeout)
                if c.kind == "kivo":
                    timed(cats[c], work, timeout)
    return paps_runs


def gs_excerpt(doc, pages, dest):
    """Pages 1..pages of a DSC document plus its trailer. Ghostscript reads a
    PostScript document to its end even with -dLastPage, so the per-page time
    is taken on the first pages alone."""
    with open(doc, "rb") as f:
        data = f.read()
    m = re.search(rb"^%%%%Page: [^\n]*\b%d\r?\n" % (pages + 1), data, re.M)
    end = m.start() if m else len(data)
    trailer = data.rfind(b"\n%%Trailer", 0)
    tail = data[trailer + 1:] if trailer >= end else b""
    if not m:
        tail = b""
    tail = re.sub(rb"^%%Pages:\s*-?\d+", b"%%%%Pages: %d" % pages, tail, flags=re.M)
    with open(dest, "wb") as f:
        f.write(data[:end])
        f.write(tail)


def run_gs(point, cases, settings, work):
    """Ghostscript on the first GS_PAGES pages of every document of a point,
    KIVO and paps interleaved; also on the document with no page (start)."""
    n_pages = settings["GS_PAGES"]
    timeout = settings["TIMEOUT"]
    gs_cases = []
    for c in cases:
        if "-utf8-" in c.key:
            continue  # the pages of the Big5 form's document
        g = Case("gs-" + c.key, c.label, "gs-" + c.kind, c.font, None, None)
        g.source = c
        if c.failed:
            g.failed = "no document"
        else:
            g.pages = min(n_pages, c.pages or n_pages)
            first = os.path.join(work, "out", "gs-%s-%dp.ps" % (c.key, g.pages))
            start = os.path.join(work, "out", "gs-%s-0p.ps" % c.key)
            gs_excerpt(c.doc, g.pages, first)
            gs_excerpt(c.doc, 0, start)
            g.argv = GS_ARGS + ["-dFirstPage=1", "-dLastPage=%d" % g.pages, first]
            g.start = Case("gs0-" + c.key, c.label, "gs0", c.font,
                           GS_ARGS + ["-dFirstPage=1", "-dLastPage=1", start], None)
        gs_cases.append(g)
    for rnd in range(settings["RUNS"]):
        log("  Ghostscript round %d of %d" % (rnd + 1, settings["RUNS"]))
        seq = gs_cases if rnd % 2 == 0 else list(reversed(gs_cases))
        for g in seq:
            for c in ([g, g.start] if not g.failed else [g]):
                if c.failed:
                    c.runs.append(None)
                    continue
                out = os.path.join(work, "out", c.key + ".gs.out")
                err = os.path.join(work, "out", c.key + ".gs.err")
                r = measure(c.argv, out, err, timeout)
                said = first_error_line(out) or first_error_line(err)
                if not r.ok or said:
                    c.failed = ("> %d s (killed)" % timeout if r.timed_out else
                                "gs failed: %s" % (said or "exit status %d" % r.rc))
                c.runs.append(r)
                if c is g and g.failed:
                    break
    return gs_cases


# ---------------------------------------------------------------- report

def case_row(c, point, paps, cat, runs_note=""):
    good = c.good_runs()
    t = med([r.wall for r in good])
    row = [c.label]
    if c.failed and not good:
        return row + [short(c.failed)]
    if c.failed and c.timed_out():
        tmed = "> %d" % ENV["TIMEOUT"]
    else:
        tmed = fmt_s(t)
    row += ["%d%s" % (len(good), runs_note), tmed,
            "%s-%s" % (fmt_s(min(r.wall for r in good)), fmt_s(max(r.wall for r in good))),
            "%.0f" % (t / point["chars"] * 1e9) if t else "-",
            "%.1f" % (max(r.rss for r in good) / MB)]
    row.append("%.2f" % (c.doc_bytes / point["chars"]) if c.doc_bytes is not None else "-")
    if c.pages is None:
        row.append("-")
    elif c.trailer_pages is not None and c.trailer_pages != c.pages:
        row.append("%d (trailer: %d)" % (c.pages, c.trailer_pages))
    else:
        row.append(str(c.pages))
    if c.kind == "kivo":
        pr = paired_ratios(c, paps) if paps else []
        if pr:
            row.append("%s (%.1fx faster)" % (fmt_ratio(med(pr)), 1 / med(pr)))
        elif paps is not None and paps.timed_out():
            row.append("< %s" % fmt_ratio(t / ENV["TIMEOUT"]))
        else:
            row.append("-")
        cr = paired_ratios(c, cat) if cat else []
        row.append(fmt_ratio(med(cr)) if cr else "-")
    else:
        row += ["", ""]
    return row


NOTES = []


def short(msg):
    """A failure message for a table cell; a long one goes to the notes."""
    if msg is None or len(msg) <= 32:
        return msg or ""
    if msg not in NOTES:
        NOTES.append(msg)
    return "%s [%d]" % (msg.split(":", 1)[0], NOTES.index(msg) + 1)


def goal(ok):
    return "met" if ok else "NOT met"


def report(meta, points, results, gs_cases, settings):
    out = []
    title = "KIVO benchmark"
    if settings["QUICK"]:
        title += " -- QUICK smoke run (small points, few runs): not for reporting"
    out.append("## " + title)
    out.append("")
    for line in meta:
        out.append(line)
    out.append("")
    header = ["case", "runs", "median s", "min-max s", "ns/char", "peak RSS MB",
              "out B/char", "pages", "KIVO/paps (same font)", "KIVO/cat"]
    for point in points:
        cases, cats, paps_runs = results[point["copies"]]
        rows = []
        for c in cases:
            paps = next((p for p in cases if p.kind == "paps" and p.font == c.font), None)
            note = "" if c.kind != "paps" or paps_runs == settings["RUNS"] else "*"
            rows.append(case_row(c, point, paps, cats.get(c), note))
            if c.kind == "kivo":
                cat = cats[c]
                crow = case_row(cat, point, None, None)
                crow[0] = "  cat of its document"
                crow[6:8] = ["", ""]
                crow[8:10] = ["", ""]
                rows.append(crow)
        out.append("### %s: %s Big5 bytes, %s characters (%d cop%s of the text)" % (
            size_label(point), "{:,}".format(point["big5_bytes"]),
            "{:,}".format(point["chars"]), point["copies"],
            "y" if point["copies"] == 1 else "ies"))
        out.append("")
        out.append(md_table(header, rows))
        if paps_runs != settings["RUNS"]:
            out.append("")
            out.append("\\* paps ran %d times at this point (PAPS_LARGE_RUNS); "
                       "the KIVO/paps ratios pair those rounds only." % paps_runs)
        out.append("")

    # Ghostscript
    if gs_cases:
        point = points[0]
        out.append("### Ghostscript, nullpage device, pages 1..N of the %s documents" %
                   size_label(point))
        out.append("")
        rows = []
        for g in gs_cases:
            src = g.source
            good = g.good_runs()
            if not good:
                rows.append([g.label, short(g.failed or "-")])
                continue
            t = med([r.wall for r in good])
            t0 = med([r.wall for r in g.start.good_runs()])
            ratio = "-"
            if g.kind == "gs-kivo":
                p = next((x for x in gs_cases if x.kind == "gs-paps" and x.font == g.font), None)
                pr = []
                if p is not None:
                    pr = [a.wall / g.pages / (b.wall / p.pages) for a, b in zip(g.runs, p.runs)
                          if a is not None and b is not None and a.ok and b.ok]
                ratio = fmt_ratio(med(pr)) if pr else "-"
            cpp = point["chars"] / src.pages if src.pages else None
            rows.append([g.label, "%d" % len(good), "%d" % g.pages, fmt_s(t),
                         "%.2f" % (t / g.pages * 1e3),
                         "%.2f" % ((t - t0) / g.pages * 1e3) if t0 is not None else "-",
                         fmt_s(t0), "%.0f" % cpp if cpp else "-", ratio])
        out.append(md_table(["document", "runs", "N", "median s", "ms/page",
                             "ms/page less start", "start s (0 pages)", "chars/page",
                             "KIVO/paps per page"], rows))
        out.append("")

    out.extend(goals(points, results, gs_cases, settings))
    if NOTES:
        out.append("Notes:")
        out.append("")
        for i, msg in enumerate(NOTES):
            out.append("[%d] %s  " % (i + 1, msg))
        out.append("")
    return "\n".join(out) + "\n"


def size_label(point):
    b = point["big5_bytes"]
    return "%.0f KB" % (b / 1e3) if b < MB else "%.1f MB" % (b / MB)


def goals(points, results, gs_cases, settings):
    out = ["### Goals", ""]
    small, large = points[0], points[-1]
    rows = []

    def kivo_cases(point):
        return [c for c in results[point["copies"]][0] if c.kind == "kivo"]

    def paps_of(point, c):
        return next(p for p in results[point["copies"]][0]
                    if p.kind == "paps" and p.font == c.font)

    for point in (small, large) if len(points) > 1 else (small,):
        for c in kivo_cases(point):
            p = paps_of(point, c)
            pr = paired_ratios(c, p)
            if pr:
                v = med(pr)
                rows.append(["KIVO >= 10x faster than paps, %s" % size_label(point), c.label,
                             "KIVO/paps %s (%.1fx)" % (fmt_ratio(v), 1 / v), goal(v <= 0.1)])
            elif p.timed_out() and c.good_runs():
                v = med([r.wall for r in c.good_runs()]) / settings["TIMEOUT"]
                rows.append(["KIVO >= 10x faster than paps, %s" % size_label(point), c.label,
                             "KIVO/paps < %s (paps killed)" % fmt_ratio(v),
                             "met" if v <= 0.1 else "unknown"])
            else:
                rows.append(["KIVO >= 10x faster than paps, %s" % size_label(point), c.label,
                             short(c.failed or p.failed or "-"), "unknown"])
    cats = results[large["copies"]][1]
    for c in kivo_cases(large):
        cr = paired_ratios(c, cats[c])
        rows.append(["KIVO <= 4x cat of its output, %s" % size_label(large), c.label,
                     "KIVO/cat %s" % fmt_ratio(med(cr)) if cr else short(c.failed or "-"),
                     goal(med(cr) <= 4) if cr else "unknown"])
    for i, c in enumerate(kivo_cases(small)):
        big = kivo_cases(large)[i]
        a, b = c.good_runs(), big.good_runs()
        if a and b:
            ra, rb = max(r.rss for r in a), max(r.rss for r in b)
            ok = abs(rb - ra) <= 0.1 * ra and rb < 64 * MB and ra < 64 * MB
            rows.append(["peak memory flat (+-10%) and < 64 MB", c.label,
                         "%.1f MB at %s, %.1f MB at %s (%+.1f%%)" % (
                             ra / MB, size_label(small), rb / MB, size_label(large),
                             (rb - ra) / ra * 100), goal(ok)])
        else:
            rows.append(["peak memory flat (+-10%) and < 64 MB", c.label,
                         short(c.failed or big.failed or "-"), "unknown"])
    # OpenType fonts (CFF outlines through FreeType) as fast as TrueType ones.
    for point in points:
        for c in kivo_cases(point):
            if c.font != "noto":
                continue
            mode = c.label.rsplit(" ", 1)[1]
            base = next((b for b in kivo_cases(point)
                         if b.font == "bkai" and b.label.endswith(" " + mode)), None)
            pr = paired_ratios(c, base) if base is not None else []
            rows.append(["Noto Sans CJK within 1.5x of bkai00mp, %s" % size_label(point), c.label,
                         "Noto/bkai00mp %.2f" % med(pr) if pr else short(c.failed or "-"),
                         goal(med(pr) <= 1.5) if pr else "unknown"])
    # UTF-8 text as fast as the same text in Big5.
    for point in points:
        for c in kivo_cases(point):
            if not c.label.endswith(" UTF-8"):
                continue
            base = next(b for b in kivo_cases(point)
                        if b.font == c.font and b.label == c.label[:-len(" UTF-8")])
            pr = paired_ratios(c, base)
            rows.append(["UTF-8 within 1.1x of Big5, %s" % size_label(point), c.label,
                         "UTF-8/Big5 %.2f" % med(pr) if pr else short(c.failed or "-"),
                         goal(med(pr) <= 1.1) if pr else "unknown"])
    lin_goal = "time linear in input (step slopes within 15% of each other)"
    for i, c in enumerate(kivo_cases(small)):
        ts, ns = [], []
        for point in points:
            g = kivo_cases(point)[i].good_runs()
            ts.append(med([r.wall for r in g]) if g else None)
            ns.append(point["chars"])
        if len(points) > 2 and all(t is not None for t in ts):
            # The time each added character costs between neighbouring points;
            # a fixed start cost (process, font) does not count against it.
            slopes = [(ts[j + 1] - ts[j]) / (ns[j + 1] - ns[j]) * 1e9
                      for j in range(len(ts) - 1)]
            ref = slopes[-1]
            ok = ref > 0 and max(abs(v - ref) / ref for v in slopes) <= 0.15
            rows.append([lin_goal, c.label,
                         "%s ns/char at %s; steps %s ns/char; start %.0f ms" % (
                             " / ".join("%.0f" % (t / n * 1e9) for t, n in zip(ts, ns)),
                             ", ".join(size_label(p) for p in points),
                             " / ".join("%.0f" % v for v in slopes),
                             (ts[0] - slopes[0] * 1e-9 * ns[0]) * 1e3), goal(ok)])
        else:
            rows.append([lin_goal, c.label, short(c.failed or "needs 3 points"), "unknown"])
    for g in gs_cases:
        if g.kind != "gs-kivo":
            continue
        p = next((x for x in gs_cases if x.kind == "gs-paps" and x.font == g.font), None)
        pr = []
        if p is not None and not g.failed and not p.failed:
            pr = [a.wall / g.pages / (b.wall / p.pages) for a, b in zip(g.runs, p.runs)
                  if a is not None and b is not None and a.ok and b.ok]
        rows.append(["gs time per page, KIVO vs paps (no target)", g.label,
                     "KIVO/paps %s" % fmt_ratio(med(pr)) if pr else
                     short(g.failed or (p.failed if p else None) or "-"),
                     "-"])
    out.append(md_table(["goal", "case", "measured", "verdict"], rows,
                        ["l", "l", "l", "l"]))
    out.append("")
    return out


# ---------------------------------------------------------------- main

ENV = {}


def main():
    # KIVO with its built-in defaults: no user control file.
    os.environ["KIVO_NO_RC"] = "1"
    ap = argparse.ArgumentParser()
    ap.add_argument("--kivo", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--bkai", required=True)
    ap.add_argument("--ukai", required=True)
    ap.add_argument("--noto", default="", help="NotoSansCJK-Regular.ttc, for the OpenType case")
    args = ap.parse_args()
    settings = env_settings()
    ENV.update(settings)
    work = args.work
    with open(os.path.join(work, "corpus", "corpus.json")) as f:
        corpus = json.load(f)
    shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)  # documents of an earlier run
    os.makedirs(os.path.join(work, "out"))
    fonts = fonts_from(args)
    problems = {f["key"]: paps_font_problem(f) for f in fonts}

    started = time.time()
    results, gs_cases = {}, []
    points = corpus["points"]
    for i, point in enumerate(points):
        log("point %s (%d copies)" % (size_label(point), point["copies"]))
        cases = make_cases(point, fonts, args.kivo, work)
        for c in cases:
            if c.kind == "paps" and problems[c.font]:
                c.problem = "not run: " + problems[c.font]
        cats = {c: Case("cat-" + c.key, "cat", "cat", c.font, ["cat", c.doc], None)
                for c in cases if c.kind == "kivo"}
        paps_runs = run_point(point, cases, cats, settings, work)
        results[point["copies"]] = (cases, cats, paps_runs)
        if i == 0:
            gs_cases = run_gs(point, cases, settings, work)
        elif not settings["KEEP_OUTPUT"]:
            for c in cases:
                if os.path.exists(c.doc):
                    os.remove(c.doc)
    elapsed = time.time() - started

    git = tool_output(["git", "-C", os.path.dirname(os.path.abspath(__file__)),
                       "describe", "--always", "--dirty"])
    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
    except OSError:
        pass
    meta = [
        "- KIVO %s (Release, %s); paps %s; Ghostscript %s; %s" % (
            git or "?", args.kivo, tool_output(["dpkg-query", "-W", "-f", "${Version}", "paps"]),
            tool_output(["gs", "--version"]),
            tool_output(["cat", "--version"]).splitlines()[0] if tool_output(["cat", "--version"]) else "cat"),
        "- machine: %s, %d cores, Python %s; %s; %.0f s in all" % (
            cpu or platform.machine(), os.cpu_count() or 0, platform.python_version(),
            datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), elapsed),
        "- corpus: zh-tw HTML of debian-reference-zh-tw and maint-guide-zh-tw, stripped "
        "to text, `iconv -c -f UTF-8 -t BIG5`; text %s Big5 bytes = %s characters "
        "(%s UTF-8 bytes), %d \"@\" in it; a character is one UTF-8 character "
        "(= one ASCII byte or one Big5 pair)" % (
            "{:,}".format(corpus["base_big5_bytes"]), "{:,}".format(corpus["base_chars"]),
            "{:,}".format(corpus["base_utf8_bytes"]), corpus["at_signs"]),
        "- KIVO: `kivo -cd -fs 12 -fp DIR -fc3 NAME [-tk] corpus.big5`; paps: "
        "`paps --paper=letter --font=\"FAMILY 12\" corpus.utf8`; cat: `cat KIVO-document`",
        "- timed runs write to /dev/null; wall-clock medians of %d runs (RUNS), rounds "
        "interleaving KIVO and paps; ratios are medians of per-round ratios "
        "(KIVO/paps < 1: KIVO faster); peak RSS is ru_maxrss; out B/char: document "
        "bytes per input character" % settings["RUNS"],
    ]
    for f in fonts:
        meta.append("- font %s: KIVO `%s`, paps family \"%s\"%s" % (
            f["file"], " ".join(f["kivo"]), f["paps_family"],
            "" if not problems[f["key"]] else " (%s)" % problems[f["key"]]))
    text = report(meta, points, results, gs_cases, settings)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(text)
    raw = {"settings": settings, "meta": meta, "points": []}
    for point in points:
        cases, cats, paps_runs = results[point["copies"]]
        entry = {"point": point, "cases": []}
        for c in cases + list(cats.values()):
            entry["cases"].append({"key": c.key, "label": c.label, "argv": c.argv,
                                   "failed": c.failed, "doc_bytes": c.doc_bytes,
                                   "pages": c.pages, "trailer_pages": c.trailer_pages,
                                   "keep_run": c.keep_run.as_dict() if c.keep_run else None,
                                   "runs": [r.as_dict() if r else None for r in c.runs]})
        raw["points"].append(entry)
    raw["gs"] = [{"key": g.key, "failed": g.failed, "pages": g.pages, "argv": g.argv,
                  "runs": [r.as_dict() if r else None for r in g.runs],
                  "start_runs": [r.as_dict() if r else None for r in g.start.runs]
                  if hasattr(g, "start") else []} for g in gs_cases]
    with open(os.path.join(work, "results.json"), "w") as f:
        json.dump(raw, f, indent=1)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
