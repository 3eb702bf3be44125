#!/usr/bin/env python3
"""Short runs, every font beside paps, instructions per byte and memory as
the text grows: the figures of what KIVO costs apart from the long texts
that bench.py times.

Usage: startup_bench.py --kivo BUILD/kivo --work DIR

The corpus is the one make_corpus.py made under DIR/corpus (bench/run.sh
makes it first). Four tables, written to standard output and to
DIR/startup.md (every single run in DIR/startup.json):

1. A one-line document (DIR/startup/oneline.txt, UTF-8, Chinese and
   English), SHORT_RUNS rounds, medians:
     true                     the floor: starting a program that does nothing
     kivo --version
     kivo -fp DIR -fc3 bkai00mp oneline.txt             (PostScript)
     kivo -o x.pdf -fp DIR -fc3 bkai00mp oneline.txt
     kivo oneline.txt         no switches: the font fontconfig gives for
                              Traditional Chinese (Font no.3's default file
                              is not installed), PostScript and -o x.pdf
     paps --paper=letter --font="FAMILY 12" oneline.txt, FAMILY each of the
                              two fonts KIVO used (for the second, the family
                              KIVO names in its "using ..." line)
     paps ... | ps2pdf - x.pdf   paps's way to a PDF (paps 0.6 writes
                              PostScript only)
   KIVO sets 12 pt by default, paps is given 12 pt; both on US Letter.
2. The real-text corpus (the first point, UTF-8: the file paps reads) with
   every font of the README's font table that Debian has, RUNS rounds:
     kivo -cd -fs 12 -fp DIR -fc3 NAME[:FACE] corpus.utf8        (PostScript)
     kivo -o x.pdf -cd -fs 12 -fp DIR -fc3 NAME[:FACE] corpus.utf8
     paps --paper=letter --font="FAMILY 12" corpus.utf8
   FAMILY is fontconfig's first family name of the same face of the same
   file (fc-scan), and fc-match must give paps that very file and face, or
   the paps run is left out and the table says why. FACE is given for
   collections, the face whose family the table below names (the one KIVO
   takes by default where it has TW or TC in its name).
3. With CALLGRIND=1, `valgrind --tool=callgrind` of KIVO in its default mode
   (fixed pitch, PostScript) with bkai00mp on the one-line document and on
   the corpus (Big5 and UTF-8, and -o x.pdf; Noto Sans CJK TC for the
   FreeType reader): instructions in all, per input byte, and per byte net
   of the one-line run's; the functions costing most in the Big5 run.
4. Peak memory at each point of the corpus (Big5 form, `-cd -fs 12`), with
   bkai00mp and Noto Sans CJK TC, PostScript and -o x.pdf, MEM_RUNS runs
   each: whether it is flat as the text grows.

The one-line table also gives the median CPU time (user and system, of
/usr/bin/time and the program), which a busy machine disturbs less than the
wall-clock time. Timed runs write PostScript to /dev/null (the -o runs write their PDF under
DIR/startup/out); one untimed run of each case before the rounds writes its
document there for the sizes and page counts (and warms the caches). Within
a round every case runs once, the order turned every round; a ratio is the
median of the per-round ratios (KIVO/paps < 1: KIVO faster). Time is
wall-clock time; peak memory is ru_maxrss through /usr/bin/time, as
bench.py measures it.

Settings from the environment: RUNS [5], SHORT_RUNS [21], MEM_RUNS [3],
CALLGRIND [0], TIMEOUT [900], QUICK [0] (a smoke run: 5 short rounds, two
fonts, one memory run).
"""
import argparse
import datetime
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in bench/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import MB, fmt_ratio, fmt_s, md_table, measure, med, size_label  # noqa: E402

# The fonts of the README's font table, as Debian ships them: (key, package,
# file name, the family of the face to take, None for a file of one face).
FONTS = [
    ("bkai00mp", "fonts-arphic-bkai00mp", "bkai00mp.ttf", None),
    ("bsmi00lp", "fonts-arphic-bsmi00lp", "bsmi00lp.ttf", None),
    ("ukai", "fonts-arphic-ukai", "ukai.ttc", "AR PL UKai TW"),
    ("uming", "fonts-arphic-uming", "uming.ttc", "AR PL UMing TW"),
    ("cwming", "fonts-cwtex-ming", "cwming.ttf", None),
    ("cwkai", "fonts-cwtex-kai", "cwkai.ttf", None),
    ("wqy-zenhei", "fonts-wqy-zenhei", "wqy-zenhei.ttc", "WenQuanYi Zen Hei"),
    ("wqy-microhei", "fonts-wqy-microhei", "wqy-microhei.ttc", "WenQuanYi Micro Hei"),
    ("noto-sans", "fonts-noto-cjk", "NotoSansCJK-Regular.ttc", "Noto Sans CJK TC"),
    ("noto-serif", "fonts-noto-cjk", "NotoSerifCJK-Regular.ttc", "Noto Serif CJK TC"),
]
QUICK_FONTS = ("bkai00mp", "noto-sans")

ONE_LINE = "KIVO 一行文件：中文與 English 混排，看程式起步要多久。\n"

SETTINGS = {"RUNS": 5, "SHORT_RUNS": 21, "MEM_RUNS": 3, "CALLGRIND": 0, "TIMEOUT": 900,
            "QUICK": 0}


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def tool_output(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def settings_from_env():
    s = {}
    for k, d in SETTINGS.items():
        v = os.environ.get(k, "")
        try:
            s[k] = int(v) if v != "" else d
        except ValueError:
            sys.exit("startup_bench: %s=%r is not a number" % (k, v))
    if s["QUICK"]:
        for k, d in (("SHORT_RUNS", 5), ("MEM_RUNS", 1)):
            if not os.environ.get(k):
                s[k] = d
    if min(s["RUNS"], s["SHORT_RUNS"], s["MEM_RUNS"]) < 1:
        sys.exit("startup_bench: RUNS, SHORT_RUNS and MEM_RUNS must be at least 1")
    return s


# ---------------------------------------------------------------- fonts

def package_file(package, name):
    out = tool_output(["dpkg-query", "-L", package])
    return next((line for line in out.splitlines() if os.path.basename(line) == name), None)


def faces(path):
    """(index, first family name) of every face of a font file (fc-scan)."""
    out = tool_output(["fc-scan", "--format", "%{index}\t%{family[0]}\n", path])
    result = []
    for line in out.splitlines():
        idx, _, fam = line.partition("\t")
        if idx.isdigit():
            result.append((int(idx), fam))
    return result


def fc_match(pattern):
    """The file and face fontconfig gives for a pattern."""
    out = tool_output(["fc-match", "-f", "%{file}\t%{index}", pattern])
    path, _, idx = out.partition("\t")
    return path, int(idx) if idx.isdigit() else 0


def paps_problem(family, path, face):
    got, idx = fc_match(family)
    if os.path.realpath(got) == os.path.realpath(path) and idx == face:
        return None
    return "fontconfig gives %s:%d for \"%s\", not %s:%d" % (got or "nothing", idx, family,
                                                            path, face)


def font_setups(quick):
    """Every font of FONTS: its file, KIVO's switches, paps's family, or why
    it cannot run."""
    fonts = []
    for key, package, name, want in FONTS:
        if quick and key not in QUICK_FONTS:
            continue
        f = {"key": key, "package": package, "name": name, "problem": None,
             "paps_problem": None}
        fonts.append(f)
        path = package_file(package, name)
        if not path or not os.path.exists(path):
            f["problem"] = "not installed (%s)" % package
            continue
        found = faces(path)
        face = next((i for i, fam in found if fam == want), None) if want else 0
        if face is None:
            f["problem"] = "no face \"%s\" in %s" % (want, path)
            continue
        stem = os.path.splitext(name)[0]
        f["path"], f["face"] = path, face
        f["family"] = next((fam for i, fam in found if i == face), "")
        f["kivo"] = ["-fp", os.path.dirname(path),
                     "-fc3", stem + (":%d" % face if want else "")]
        f["label"] = name + (":%d" % face if want else "")
        f["paps_problem"] = paps_problem(f["family"], path, face)
    return fonts


# ---------------------------------------------------------------- cases

class Case:
    """One command, its timed runs and the document of its first run."""

    def __init__(self, key, label, argv, doc=None, ps_out=False, group=None):
        self.key, self.label, self.argv = key, label, argv
        self.doc = doc            # the document the run writes (None: none kept)
        self.ps_out = ps_out      # the document is standard output
        self.group = group
        self.runs = []
        self.failed = None
        self.doc_bytes = None
        self.pages = None
        self.said = []            # KIVO's messages, of the first run

    def good(self):
        return [r for r in self.runs if r is not None and r.ok]

    def median(self):
        g = self.good()
        return med([r.wall for r in g]) if g else None

    def peak(self):
        g = self.good()
        return max(r.rss for r in g) if g else None


def count_pages(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"%PDF"):
        m = re.search(rb"^Pages:\s*(\d+)", subprocess.run(
            ["pdfinfo", path], capture_output=True, check=False).stdout, re.M)
        return int(m.group(1)) if m else None
    return data.count(b"\n%%Page:")


def messages(path):
    """The lines of a standard error file, without KIVO's page marks."""
    try:
        with open(path, "rb") as f:
            text = f.read(1 << 20).decode("utf-8", "replace")
    except OSError:
        return []
    lines = (re.sub(r"^(\[-?\d+\])+", "", line).strip() for line in text.splitlines())
    return [line for line in lines if line]


def first_run(case, out, timeout):
    """The untimed run that writes the document; marks a failure."""
    if case.failed:
        return
    err = os.path.join(out, case.key + ".err")
    stdout = case.doc if case.ps_out else os.devnull
    r = measure(case.argv, stdout, err, timeout)
    case.said = messages(err)
    if not r.ok:
        case.failed = ("> %d s (killed)" % timeout if r.timed_out else
                       "status %d: %s" % (r.rc, case.said[-1] if case.said else ""))
        return
    if case.doc and os.path.exists(case.doc):
        case.doc_bytes = os.path.getsize(case.doc)
        case.pages = count_pages(case.doc)


def rounds(cases, n, out, timeout, what):
    for rnd in range(n):
        log("  %s: round %d of %d" % (what, rnd + 1, n))
        for c in (cases if rnd % 2 == 0 else list(reversed(cases))):
            if c.failed:
                c.runs.append(None)
                continue
            r = measure(c.argv, os.devnull, os.path.join(out, c.key + ".err"), timeout)
            if not r.ok:
                c.failed = "> %d s (killed)" % timeout if r.timed_out else "status %d" % r.rc
            c.runs.append(r)


def paired(a, b):
    if a is None or b is None:
        return []
    return [x.wall / y.wall for x, y in zip(a.runs, b.runs)
            if x is not None and y is not None and x.ok and y.ok and y.wall > 0]


def ratio_cell(a, b):
    pr = paired(a, b)
    if not pr:
        return "-"
    r = med(pr)
    return "%s (%.1fx %s)" % (fmt_ratio(r), 1 / r if r < 1 else r,
                              "faster" if r < 1 else "slower")


def pipeline(argv, pdf):
    """bash running ARGV | ps2pdf - PDF, failing when either fails."""
    return ["bash", "-o", "pipefail", "-c", 'o="$1"; shift; "$@" | ps2pdf - "$o"', "bash",
            pdf] + argv


def fallback_font(kivo, doc, out, timeout):
    """The family and file KIVO takes with no switches, from its "using ..."
    line; fontconfig's choice for zh-tw when it names none."""
    err = os.path.join(out, "probe.err")
    measure([kivo, doc], os.devnull, err, timeout)
    for line in messages(err):
        m = re.search(r"; using (.+) \((/[^()]+)\)$", line)
        if m:
            return m.group(1), m.group(2), line
    path, _ = fc_match(":lang=zh-tw")
    family = tool_output(["fc-match", "-f", "%{family[0]}", ":lang=zh-tw"])
    return family, path, None


# ---------------------------------------------------------------- the parts

def part_one_line(kivo, fonts, out, s):
    doc = os.path.join(out, "oneline.txt")
    with open(doc, "w", encoding="utf-8") as f:
        f.write(ONE_LINE)
    bkai = next(f for f in fonts if f["key"] == "bkai00mp")
    fam, path, said = fallback_font(kivo, doc, out, s["TIMEOUT"])

    def o(name):
        return os.path.join(out, name)
    cases = [Case("floor", "true (the floor)", ["true"]),
             Case("version", "kivo --version", [kivo, "--version"])]
    peers = {}
    for key, label, kivo_args, family in (
            ("bkai", "bkai00mp by path", bkai.get("kivo"), bkai.get("family")),
            ("none", "no switches (%s)" % fam, [], fam)):
        if kivo_args is None:
            continue
        ps = Case("kivo-%s-ps" % key, "kivo, %s" % label, [kivo] + kivo_args + [doc],
                  o("oneline-%s.ps" % key), True, key)
        pdf = Case("kivo-%s-pdf" % key, "kivo -o x.pdf, %s" % label,
                   [kivo, "-o", o("oneline-%s.pdf" % key)] + kivo_args + [doc],
                   o("oneline-%s.pdf" % key), False, key)
        paps_argv = ["paps", "--paper=letter", "--font=%s 12" % family, doc]
        paps = Case("paps-%s" % key, "paps \"%s 12\"" % family, paps_argv,
                    o("oneline-paps-%s.ps" % key), True, key)
        pipe = Case("paps-pdf-%s" % key, "paps \"%s 12\" \\| ps2pdf" % family,
                    pipeline(paps_argv, o("oneline-paps-%s.pdf" % key)),
                    o("oneline-paps-%s.pdf" % key), False, key)
        cases += [ps, pdf, paps, pipe]
        peers[key] = (ps, pdf, paps, pipe)
    for c in cases:
        first_run(c, out, s["TIMEOUT"])
    rounds(cases, s["SHORT_RUNS"], out, s["TIMEOUT"], "one line")
    floor = cases[0].median()
    rows = []
    for c in cases:
        t = c.median()
        if t is None:
            rows.append([c.label, c.failed or "-"])
            continue
        g = c.good()
        ratio_paps = ratio_pipe = ""
        if c.group and c.key.startswith("kivo-"):
            _, _, paps, pipe = peers[c.group]
            ratio_paps = ratio_cell(c, paps)
            if c.key.endswith("-pdf"):
                ratio_pipe = ratio_cell(c, pipe)
        rows.append([c.label, str(len(g)), "%.1f" % (t * 1e3),
                     "%.1f-%.1f" % (min(r.wall for r in g) * 1e3, max(r.wall for r in g) * 1e3),
                     "%.1f" % ((t - floor) * 1e3) if floor is not None else "-",
                     "%.1f" % (med([r.cpu for r in g]) * 1e3),
                     "%.1f" % (c.peak() / MB),
                     "{:,}".format(c.doc_bytes) if c.doc_bytes is not None else "",
                     ratio_paps, ratio_pipe])
    lines = ["### A one-line document: %d UTF-8 bytes, %d characters" % (
        len(ONE_LINE.encode("utf-8")), len(ONE_LINE)), ""]
    lines.append("\"%s\"; `kivo` with no switches took %s (%s)%s." % (
        ONE_LINE.strip(), fam, path, "" if said else " (fontconfig's zh-tw font: KIVO said no "
                                                     "\"using\" line)"))
    if bkai["paps_problem"]:
        lines.append("paps and bkai00mp: %s." % bkai["paps_problem"])
    got, idx = fc_match(fam)
    if os.path.realpath(got) != os.path.realpath(path):
        lines.append("paps is not given the same file: fontconfig gives %s for \"%s\"." % (
            got or "nothing", fam))
    lines.append("")
    lines.append(md_table(["case", "runs", "median ms", "min-max ms", "less the floor ms",
                           "CPU ms", "peak RSS MB", "document bytes", "KIVO/paps",
                           "KIVO/(paps \\| ps2pdf)"], rows))
    lines.append("")
    return lines, cases, {"fallback_family": fam, "fallback_file": path, "said": said}


def part_fonts(kivo, fonts, point, work, out, s):
    utf8 = os.path.join(work, "corpus", point["utf8"])
    sets = []
    for f in fonts:
        if f["problem"]:
            sets.append((f, None, None, None))
            continue
        stem = os.path.join(out, "fonts-" + f["key"])
        common = ["-cd", "-fs", "12"] + f["kivo"] + [utf8]
        ps = Case("kivo-%s-ps" % f["key"], "KIVO", [kivo] + common, stem + ".ps", True)
        pdf = Case("kivo-%s-pdf" % f["key"], "KIVO PDF", [kivo, "-o", stem + ".pdf"] + common,
                   stem + ".pdf", False)
        paps = Case("paps-%s" % f["key"], "paps",
                    ["paps", "--paper=letter", "--font=%s 12" % f["family"], utf8],
                    stem + "-paps.ps", True)
        if f["paps_problem"]:
            paps.failed = "not run: " + f["paps_problem"]
        sets.append((f, ps, pdf, paps))
    cases = [c for _, ps, pdf, paps in sets if ps for c in (ps, pdf, paps)]
    for c in cases:
        log("  first run: %s" % " ".join(c.argv[:1] + c.argv[-3:]))
        first_run(c, out, s["TIMEOUT"])
    rounds(cases, s["RUNS"], out, s["TIMEOUT"], "fonts")
    rows, notes = [], []
    for f, ps, pdf, paps in sets:
        if ps is None:
            rows.append([f["name"], f["problem"]])
            continue

        def t(c):
            g = c.good()
            if not g:
                return c.failed or "-"
            return "%s (%s-%s)" % (fmt_s(c.median()), fmt_s(min(r.wall for r in g)),
                                   fmt_s(max(r.wall for r in g)))

        def peak(c):
            return "%.1f" % (c.peak() / MB) if c.peak() else "-"

        def size(c):
            return "%.2f" % (c.doc_bytes / MB) if c.doc_bytes else "-"
        paps_cell = t(paps)
        if not paps.good():
            notes.append("[%d] %s, paps: %s" % (len(notes) + 1, f["label"], paps.failed or "-"))
            paps_cell = "not run [%d]" % len(notes)
        pr, pdf_pr = paired(ps, paps), paired(pdf, paps)
        rows.append([f["label"], f["family"], t(ps), t(pdf), paps_cell,
                     fmt_ratio(med(pr)) if pr else "-",
                     fmt_ratio(med(pdf_pr)) if pdf_pr else "-",
                     "%.0f" % (ps.median() / point["chars"] * 1e9) if ps.median() else "-",
                     "%s / %s / %s" % (peak(ps), peak(pdf), peak(paps)),
                     "%s / %s / %s" % (size(ps), size(pdf), size(paps)),
                     "%s / %s / %s" % (ps.pages or "-", pdf.pages or "-", paps.pages or "-")])
        for line in ps.said:
            if "glyph" in line or "not found" in line:
                notes.append("%s: KIVO said \"%s\"" % (f["label"], line))
    lines = ["### Every font: the corpus, %s (%s UTF-8 bytes, %s characters), %d rounds" % (
        size_label(point), "{:,}".format(point["utf8_bytes"]), "{:,}".format(point["chars"]),
        s["RUNS"]), ""]
    lines.append(md_table(["font (KIVO)", "paps family", "KIVO s (min-max)",
                           "KIVO PDF s (min-max)", "paps s (min-max)", "KIVO/paps",
                           "KIVO PDF/paps", "KIVO ns/char",
                           "peak RSS MB KIVO / PDF / paps", "document MB KIVO / PDF / paps",
                           "pages KIVO / PDF / paps"], rows))
    lines.append("")
    if notes:
        lines += ["- " + n for n in notes] + [""]
    return lines, cases


def callgrind_total(out_file):
    with open(out_file, errors="replace") as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return None


def short_name(fn):
    """A function's name and its object's from callgrind_annotate's
    file:function column."""
    m = re.search(r"\s*\[([^\]]*)\]\s*$", fn)
    obj = os.path.basename(m.group(1)) if m else ""
    if m:
        fn = fn[:m.start()]
    fn = re.sub(r"^[^:]*:(?!:)", "", fn, count=1) if not fn.startswith("(") else fn
    fn = fn.replace("(anonymous namespace)::", "")
    fn = re.sub(r"\s*\[clone [^\]]*\]", "", fn)
    depth, cut = 0, len(fn)
    for i, ch in enumerate(fn):                           # cut at the argument list
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0 and i > 0:
            cut = i
            break
    return fn[:cut].strip(), obj


# Entries every run has at the top of its inclusive costs.
WRAPPERS = {"(below main)", "main", "run", "__libc_start_main@@GLIBC_2.34", "__libc_start_main"}


def annotate(out_file, inclusive, n):
    """The n costliest functions: (instructions, share, name, object)."""
    argv = ["callgrind_annotate"] + (["--inclusive=yes"] if inclusive else []) + [out_file]
    rows = []
    for line in tool_output(argv).splitlines():
        m = re.match(r"^\s*([\d,]+) \(\s*([\d.]+)%\)\s+(.+)$", line)
        if not m or "PROGRAM TOTALS" in m.group(3):
            continue
        name, obj = short_name(m.group(3))
        if inclusive and (name in WRAPPERS or name.startswith("0x")):
            continue
        rows.append((int(m.group(1).replace(",", "")), float(m.group(2)), name, obj))
    return rows[:n]


def cost_table(rows):
    return md_table(["instructions", "share", "function", "object"],
                    [["{:,}".format(n), "%.1f %%" % p, fn, obj] for n, p, fn, obj in rows],
                    ["r", "r", "l", "l"])


def part_callgrind(kivo, fonts, point, work, out, oneline, s):
    if not shutil.which("valgrind"):
        return ["### Instructions (callgrind)", "", "valgrind is not installed.", ""], []
    bkai = next(f for f in fonts if f["key"] == "bkai00mp")
    noto = next((f for f in fonts if f["key"] == "noto-sans" and not f["problem"]), None)
    big5 = os.path.join(work, "corpus", point["big5"])
    utf8 = os.path.join(work, "corpus", point["utf8"])
    one_bytes = len(ONE_LINE.encode("utf-8"))
    cases = [("one line, bkai00mp", [kivo] + bkai["kivo"] + [oneline], one_bytes, None),
             ("one line, no switches", [kivo, oneline], one_bytes, None),
             ("corpus Big5, bkai00mp", [kivo, "-cd", "-fs", "12"] + bkai["kivo"] + [big5],
              point["big5_bytes"], 0),
             ("corpus UTF-8, bkai00mp", [kivo, "-cd", "-fs", "12"] + bkai["kivo"] + [utf8],
              point["utf8_bytes"], 0),
             ("corpus Big5, bkai00mp, -o x.pdf",
              [kivo, "-o", os.path.join(out, "cg.pdf"), "-cd", "-fs", "12"] + bkai["kivo"]
              + [big5], point["big5_bytes"], 0)]
    if noto:
        cases.append(("corpus Big5, Noto Sans CJK TC", [kivo, "-cd", "-fs", "12"] + noto["kivo"]
                      + [big5], point["big5_bytes"], 0))
    rows, raw, top = [], [], []
    base = None
    for i, (label, argv, nbytes, net_of) in enumerate(cases):
        log("  callgrind: %s" % label)
        cg = os.path.join(out, "callgrind-%d.out" % i)
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + cg] + argv,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        total = callgrind_total(cg) if os.path.exists(cg) else None
        if r.returncode != 0 or total is None:
            rows.append([label, "failed (status %d)" % r.returncode])
            continue
        if i == 0:
            base = total
        net = ("%.0f" % ((total - base) / (nbytes - one_bytes))
               if net_of is not None and base is not None else "")
        rows.append([label, "{:,}".format(nbytes), "{:,}".format(total),
                     "%.0f" % (total / nbytes), net,
                     "%.0f" % (total / point["chars"]) if net_of is not None else ""])
        raw.append({"label": label, "argv": argv, "bytes": nbytes, "instructions": total})
        if i < 2:
            top.append(("\"%s\", inclusive cost (what its start costs)" % label,
                        annotate(cg, True, 12)))
        if label == "corpus Big5, bkai00mp":
            top.append(("\"%s\", self cost" % label, annotate(cg, False, 15)))
    lines = ["### Instructions (valgrind --tool=callgrind, Ir)", ""]
    lines.append(md_table(["run", "input bytes", "instructions", "per input byte",
                           "per byte, less the one-line run", "per character"], rows))
    lines.append("")
    for title, costs in top:
        lines.append("The costliest functions of %s (callgrind_annotate):" % title)
        lines.append("")
        lines.append(cost_table(costs))
        lines.append("")
        raw.append({"costs": title, "functions": costs})
    return lines, raw


def part_memory(kivo, fonts, points, work, out, s):
    use = [f for f in fonts if f["key"] in ("bkai00mp", "noto-sans") and not f["problem"]]
    sets = []
    for point in points:
        big5 = os.path.join(work, "corpus", point["big5"])
        cases = []
        for f in use:
            common = ["-cd", "-fs", "12"] + f["kivo"] + [big5]
            pdf = os.path.join(out, "mem-%s-%d.pdf" % (f["key"], point["copies"]))
            cases.append(Case("mem-%s-ps-%d" % (f["key"], point["copies"]),
                              "%s PostScript" % f["label"], [kivo] + common))
            cases.append(Case("mem-%s-pdf-%d" % (f["key"], point["copies"]),
                              "%s -o x.pdf" % f["label"], [kivo, "-o", pdf] + common, pdf))
        rounds(cases, s["MEM_RUNS"], out, s["TIMEOUT"], "memory at %s" % size_label(point))
        for c in cases:
            if c.doc and os.path.exists(c.doc):
                c.doc_bytes = os.path.getsize(c.doc)
                os.remove(c.doc)
        sets.append((point, cases))
    header = ["case"] + ["%s peak MB" % size_label(p) for p in points] + \
        ["%s s" % size_label(p) for p in points] + ["growth", "verdict"]
    rows = []
    for i in range(len(sets[0][1]) if sets else 0):
        row_cases = [cases[i] for _, cases in sets]
        peaks = [c.peak() for c in row_cases]
        times = [c.median() for c in row_cases]
        row = [row_cases[0].label]
        row += ["%.1f" % (p / MB) if p else (c.failed or "-") for p, c in zip(peaks, row_cases)]
        row += [fmt_s(t) for t in times]
        if all(peaks) and len(peaks) > 1:
            grow = peaks[-1] - peaks[0]
            text_grow = points[-1]["big5_bytes"] - points[0]["big5_bytes"]
            row.append("%+.1f MB (%+.0f %%)" % (grow / MB, grow / peaks[0] * 100))
            row.append("flat" if abs(grow) <= 1 * MB else
                       "grows, %.0f KB per MB of text" % (grow / text_grow * 1e3))
        else:
            row += ["-", "-"]
        rows.append(row)
    lines = ["### Peak memory as the text grows (Big5 form, -cd -fs 12, %d run%s each)" % (
        s["MEM_RUNS"], "" if s["MEM_RUNS"] == 1 else "s"), ""]
    lines.append(md_table(header, rows))
    lines.append("")
    lines.append("\"flat\": the largest point's peak within 1 MB of the smallest's.")
    lines.append("")
    return lines, [c for _, cases in sets for c in cases]


# ---------------------------------------------------------------- main

def case_dict(c):
    return {"key": c.key, "label": c.label, "argv": c.argv, "failed": c.failed,
            "doc_bytes": c.doc_bytes, "pages": c.pages, "said": c.said,
            "runs": [r.as_dict() if r else None for r in c.runs]}


def main():
    os.environ["KIVO_NO_RC"] = "1"   # KIVO with its built-in defaults
    ap = argparse.ArgumentParser()
    ap.add_argument("--kivo", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    s = settings_from_env()
    kivo = os.path.abspath(args.kivo)
    try:
        with open(os.path.join(args.work, "corpus", "corpus.json")) as f:
            corpus = json.load(f)
    except OSError:
        sys.exit("startup_bench: no corpus in %s/corpus: run bench/run.sh, or "
                 "bench/make_corpus.py %s/corpus SIZE..." % (args.work, args.work))
    points = corpus["points"]
    out = os.path.join(args.work, "startup")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    fonts = font_setups(s["QUICK"])
    bkai = next(f for f in fonts if f["key"] == "bkai00mp")
    if bkai["problem"]:
        sys.exit("startup_bench: bkai00mp: %s" % bkai["problem"])

    started = time.time()
    load0 = os.getloadavg()
    log("one-line document")
    one_lines, one_cases, fallback = part_one_line(kivo, fonts, out, s)
    log("every font on %s" % size_label(points[0]))
    font_lines, font_cases = part_fonts(kivo, fonts, points[0], args.work, out, s)
    if s["CALLGRIND"]:
        log("callgrind")
        cg_lines, cg_raw = part_callgrind(kivo, fonts, points[0], args.work, out,
                                          os.path.join(out, "oneline.txt"), s)
    else:
        cg_lines, cg_raw = ["### Instructions (callgrind)", "",
                            "Not run: CALLGRIND=1 runs it (some 20 s).", ""], []
    log("memory")
    mem_lines, mem_cases = part_memory(kivo, fonts, points, args.work, out, s)
    elapsed = time.time() - started
    load1 = os.getloadavg()

    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
    except OSError:
        pass
    git = tool_output(["git", "-C", os.path.dirname(os.path.abspath(__file__)),
                       "describe", "--always", "--dirty"])
    title = "KIVO: short runs, every font, instructions, memory"
    if s["QUICK"]:
        title += " -- QUICK smoke run: not for reporting"
    lines = ["## " + title, ""]
    lines.append("- KIVO %s (%s), `%s`; paps %s; valgrind %s" % (
        git or "?", kivo, tool_output([kivo, "--version"]),
        tool_output(["dpkg-query", "-W", "-f", "${Version}", "paps"]),
        tool_output(["valgrind", "--version"]) or "-"))
    lines.append("- machine: %s, %d cores, Python %s; %s; load average %.1f at the start, "
                 "%.1f at the end; %.0f s in all" % (
                     cpu or platform.machine(), os.cpu_count() or 0, platform.python_version(),
                     datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), load0[0], load1[0],
                     elapsed))
    lines.append("- wall-clock medians; ratios are medians of per-round ratios (KIVO/paps < 1: "
                 "KIVO faster); peak RSS is ru_maxrss (for a pipeline the largest of its "
                 "programs); PostScript to /dev/null, PDF to a file")
    lines.append("")
    lines += one_lines + font_lines + cg_lines + mem_lines
    text = "\n".join(lines) + "\n"
    with open(os.path.join(args.work, "startup.md"), "w") as f:
        f.write(text)
    raw = {"settings": s, "fallback": fallback,
           "fonts": [{k: v for k, v in f.items()} for f in fonts],
           "one_line": [case_dict(c) for c in one_cases],
           "fonts_cases": [case_dict(c) for c in font_cases],
           "callgrind": cg_raw, "memory": [case_dict(c) for c in mem_cases]}
    with open(os.path.join(args.work, "startup.json"), "w") as f:
        json.dump(raw, f, indent=1, ensure_ascii=False)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
