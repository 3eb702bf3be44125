#!/usr/bin/env python3
"""What the automatic fallback (-ffa) costs on a text of many distinct rare
characters: the run with -ffa against the same run without it.

Usage: fallback_bench.py --kivo BUILD/kivo --font FILE.ttf [--chars N]
                         [--work DIR]

The text is N distinct code points (150,000 by default), thirty a line, in
a fixed shuffled order: the CJK extensions A to H, Hangul syllables, Yi,
Latin, Greek and Cyrillic, symbols and emoji, private use of the BMP and of
plane 15 (characters no font has). The Chinese font given (a Big5-era font
such as bkai00mp has few of them) leaves almost all of them to the
fallback; without -ffa they are counted as missing. Both runs are
`kivo -cd -fc3 FONT [-ffa] TEXT`, PostScript to a file, RUNS times each
(default 5, alternating), wall-clock time through /usr/bin/time; the figure
is the difference of the medians.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys

RANGES = [
    (0x3400, 0x4DBF), (0x20000, 0x2A6DF), (0x2A700, 0x2B739), (0x2B740, 0x2B81D),
    (0x2B820, 0x2CEA1), (0x2CEB0, 0x2EBE0), (0x30000, 0x3134A), (0x31350, 0x323AF),
    (0xAC00, 0xD7A3), (0xA000, 0xA48C), (0x0100, 0x024F), (0x0370, 0x03FF),
    (0x0400, 0x04FF), (0x2190, 0x23FF), (0x1F300, 0x1F64F), (0xE000, 0xF8FF),
    (0xF0000, 0xFFFFD),
]


def make_text(path, count):
    cps = [cp for a, b in RANGES for cp in range(a, b + 1)]
    random.Random(1).shuffle(cps)
    cps = cps[:count]
    with open(path, "w", encoding="utf-8") as f:
        for i in range(0, len(cps), 30):
            f.write("".join(chr(c) for c in cps[i:i + 30]) + "\n")
    return len(cps)


def timed(argv, out):
    with open(out, "wb") as o:
        p = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + argv, stdout=o,
                           stderr=subprocess.PIPE, env=dict(os.environ, KIVO_NO_RC="1"))
    last = p.stderr.decode(errors="replace").strip().splitlines()[-1].split()
    return float(last[0]), int(last[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kivo", required=True)
    ap.add_argument("--font", required=True)
    ap.add_argument("--chars", type=int, default=150000)
    ap.add_argument("--work", default="bench/work")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    text = os.path.join(args.work, "rare-characters.txt")
    n = make_text(text, args.chars)
    runs = int(os.environ.get("RUNS", "5"))
    times = {"without": [], "with": []}
    memory = {"without": [], "with": []}
    for _ in range(runs):
        for key, extra in (("without", []), ("with", ["-ffa"])):
            t, m = timed([args.kivo, "-cd", "-fc3", args.font] + extra + [text],
                         os.path.join(args.work, "rare-characters-%s.ps" % key))
            times[key].append(t)
            memory[key].append(m)
    a, b = statistics.median(times["without"]), statistics.median(times["with"])
    print("%d distinct code points, %d runs each (median)" % (n, runs))
    print("| run | time | peak memory |")
    print("|---|---|---|")
    print("| without -ffa | %.2f s | %d KB |" % (a, statistics.median(memory["without"])))
    print("| with -ffa | %.2f s | %d KB |" % (b, statistics.median(memory["with"])))
    print("-ffa costs %.2f s more" % (b - a))
    return 0


if __name__ == "__main__":
    sys.exit(main())
