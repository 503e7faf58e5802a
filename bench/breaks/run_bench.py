#!/usr/bin/env python3
"""Bench of the break stage: generates broadcast recordings of known
structure (generate.py), runs the analyser on each and prints one table per
kind of recording.

  bench/breaks/run_bench.py [--out DIR] [--seeds 1 2 3] [--codecs mpeg2 h264]
                            [--kinds K ...] [--jobs N] [--analyzer CMD]

CMD is run with {file} replaced by a recording and must print a JSON object
with "breaks" and "spots", lists of {"start", "end"} in seconds; the default
is the stage's evaluation driver, build/dev/bench/breaks/vorn_breaks_eval
{file} (later `vorn analyze {file} --format json`). Recordings are kept in
DIR (default: a temporary folder, removed afterwards) and reused when
present.

Scores: ad time overlap, intersection over union of the time inside breaks;
break and spot boundaries matched one to one within 1 s (precision, recall,
F1), the recording's own start and end not counted. Exit status 1 when a
kind misses a target (overlap 0.98, break F1 0.95, spot F1 0.9).
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

TOLERANCE = 1.0
EDGE = 0.5  # boundaries this close to the recording's start or end are not scored
TARGETS = {"overlap": 0.98, "break_f1": 0.95, "spot_f1": 0.9}
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def union_length(spans):
    total, end = 0.0, None
    for a, b in sorted(spans):
        if end is None or a > end:
            total += b - a
            end = b
        elif b > end:
            total += b - end
            end = b
    return total


def intersection_length(xs, ys):
    total = 0.0
    for a, b in xs:
        for c, d in ys:
            total += max(0.0, min(b, d) - max(a, c))
    return total


def boundaries(spans, duration):
    points = sorted({round(x, 3) for span in spans for x in span})
    merged = []
    for p in points:  # adjacent spots share a boundary
        if not merged or p - merged[-1] > 0.1:
            merged.append(p)
    return [p for p in merged if EDGE < p < duration - EDGE]


def match(found, truth):
    """Matched pairs within the tolerance, closest first, each point once."""
    pairs = sorted((abs(f - t), i, j) for i, f in enumerate(found) for j, t in enumerate(truth) if abs(f - t) <= TOLERANCE)
    used_f, used_t, n = set(), set(), 0
    for _, i, j in pairs:
        if i not in used_f and j not in used_t:
            used_f.add(i)
            used_t.add(j)
            n += 1
    return n


def score(result, truth):
    d = truth["duration"]
    found_breaks = [(b["start"], b["end"]) for b in result["breaks"]]
    found_spots = [(s["start"], s["end"]) for s in result["spots"]]
    true_breaks = [tuple(b) for b in truth["breaks"]]
    true_spots = [tuple(s) for s in truth["spots"]]
    inter = intersection_length(found_breaks, true_breaks)
    uni = union_length(found_breaks) + union_length(true_breaks) - inter
    out = {"inter": inter, "union": uni}
    for name, found, true in (("break", found_breaks, true_breaks), ("spot", found_spots, true_spots)):
        f, t = boundaries(found, d), boundaries(true, d)
        out[name] = (match(f, t), len(f), len(t))
    return out


def f1(matched, found, true):
    p = matched / found if found else 1.0
    r = matched / true if true else 1.0
    return p, r, (2 * p * r / (p + r) if p + r else 0.0)


def run_one(job, analyzer):
    media, truth_path = job
    with open(truth_path) as f:
        truth = json.load(f)
    command = analyzer.replace("{file}", shlex.quote(media))
    started = time.time()
    out = subprocess.run(command, shell=True, check=True, capture_output=True, text=True)
    result = json.loads(out.stdout)
    return truth, score(result, truth), time.time() - started


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", help="folder for the recordings (kept)")
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--codecs", nargs="+", default=list(generate.CODECS), choices=list(generate.CODECS))
    ap.add_argument("--kinds", nargs="+", default=list(generate.KINDS), choices=list(generate.KINDS))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--analyzer", default=os.path.join(ROOT, "build/dev/bench/breaks/vorn_breaks_eval") + " {file}")
    ap.add_argument("--files", action="store_true", help="also print one line per recording")
    args = ap.parse_args()

    folder = args.out or tempfile.mkdtemp(prefix="vorn-breaks-")
    os.makedirs(folder, exist_ok=True)
    started = time.time()
    try:
        specs = [(k, s, c) for k in args.kinds for s in args.seeds for c in args.codecs]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            jobs = list(pool.map(lambda x: generate.write(x[0], x[1], x[2], folder), specs))
        generated = time.time()
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda j: run_one(j, args.analyzer), jobs))
    finally:
        if not args.out:
            shutil.rmtree(folder, ignore_errors=True)
    analysed = time.time()

    header = "%-14s %5s %8s  %6s %6s %6s  %6s %6s %6s" % ("kind", "files", "overlap", "brk P", "brk R", "brk F1", "spt P", "spt R", "spt F1")
    print(header)
    print("-" * len(header))
    missed = []
    by_kind = {}
    for truth, s, _ in results:
        by_kind.setdefault(truth["kind"], []).append((truth, s))
    for kind in args.kinds:
        rows = by_kind.get(kind, [])
        inter = sum(s["inter"] for _, s in rows)
        uni = sum(s["union"] for _, s in rows)
        overlap = inter / uni if uni > 0 else 1.0
        sums = {n: [sum(s[n][i] for _, s in rows) for i in range(3)] for n in ("break", "spot")}
        bp, br, bf = f1(*sums["break"])
        sp, sr, sf = f1(*sums["spot"])
        flag = ""
        if overlap < TARGETS["overlap"] or bf < TARGETS["break_f1"] or sf < TARGETS["spot_f1"]:
            flag = "  below target"
            missed.append(kind)
        print("%-14s %5d %8.3f  %6.3f %6.3f %6.3f  %6.3f %6.3f %6.3f%s" % (kind, len(rows), overlap, bp, br, bf, sp, sr, sf, flag))
        if args.files:
            for truth, s in rows:
                u = s["union"]
                print("  seed %d %-6s overlap %.3f  breaks %d/%d/%d  spots %d/%d/%d" % (
                    truth["seed"], truth["codec"], s["inter"] / u if u > 0 else 1.0, *s["break"], *s["spot"]))
    print("(breaks and spots: boundaries within %.0f s; P precision, R recall; counts summed over the files of a kind)" % TOLERANCE)
    print("generation %.0f s, analysis %.0f s" % (generated - started, analysed - generated))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
