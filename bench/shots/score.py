#!/usr/bin/env python3
"""Scores detected cuts and shots against the generator's answers.

  score.py DIR      (DIR holds NAME.json answers and NAME.result.json detections)

Cuts: one-to-one matching of detected to true cuts within 0.2 s (nearest
first); precision, recall and F1 over all cuts, and per kind of cut (a true
cut counts for its kind, an unmatched detection for the kind it was given).
Shots: a true shot is mapped to the detected shot that overlaps it most;
a returning shot (its set-up seen before) is recognised when its detected id
equals that of its first appearance; pair F1 of "same id" over all pairs of
true shots. False cuts on motion and flash material are unmatched detections
there. One table per kind of material, then all files together.
"""
import json
import os
import sys

TOLERANCE = 0.2
CUT_KINDS = ("hard", "fade", "dissolve")


def match(truth, found):
    pairs = sorted((abs(t["time"] - f["time"]), i, j) for i, t in enumerate(truth) for j, f in enumerate(found)
                   if abs(t["time"] - f["time"]) <= TOLERANCE)
    ti, fj, matched = set(), set(), []
    for _, i, j in pairs:
        if i not in ti and j not in fj:
            ti.add(i)
            fj.add(j)
            matched.append((i, j))
    return matched


def mapped_ids(truth_shots, found_shots):
    ids = []
    for t in truth_shots:
        best, best_id = -1.0, None
        for f in found_shots:
            overlap = min(t["end"], f["end"]) - max(t["start"], f["start"])
            if overlap > best:
                best, best_id = overlap, f["id"]
        ids.append(best_id)
    return ids


class Tally:
    def __init__(self):
        self.files = 0
        self.tp = {k: 0 for k in CUT_KINDS + ("all",)}
        self.fn = dict(self.tp)
        self.fp = dict(self.tp)
        self.kind_right = 0
        self.returning = 0
        self.recognised = 0
        self.pairs = [0, 0, 0]  # tp, fp, fn
        self.false_motion = 0
        self.false_flash = 0
        self.flash_files = 0
        self.motion_files = 0
        self.shots_ok = 0

    def add(self, answers, result):
        self.files += 1
        truth, found = answers["cuts"], result["cuts"]
        matched = match(truth, found)
        mt = {i for i, _ in matched}
        mf = {j for _, j in matched}
        for i, t in enumerate(truth):
            key = "tp" if i in mt else "fn"
            getattr(self, key)[t["kind"]] += 1
            getattr(self, key)["all"] += 1
        for j, f in enumerate(found):
            if j not in mf:
                self.fp[f["kind"]] += 1
                self.fp["all"] += 1
        self.kind_right += sum(1 for i, j in matched if truth[i]["kind"] == found[j]["kind"])
        if answers.get("motion_only"):
            self.motion_files += 1
            self.false_motion += len(found) - len(mf)
        if answers.get("flash_only"):
            self.flash_files += 1
            self.false_flash += len(found) - len(mf)
        shots = result["shots"]
        covered = bool(shots) and abs(shots[0]["start"]) < 1e-6 and \
            abs(shots[-1]["end"] - answers["duration"]) <= 1.0 / answers["fps"] + 1e-6 and \
            all(abs(a["end"] - b["start"]) < 1e-6 for a, b in zip(shots, shots[1:]))
        self.shots_ok += covered
        ids = mapped_ids(answers["shots"], shots)
        first = {}
        for k, t in enumerate(answers["shots"]):
            if t["id"] in first:
                self.returning += 1
                self.recognised += ids[k] is not None and ids[k] == ids[first[t["id"]]]
            else:
                first[t["id"]] = k
        ts = answers["shots"]
        for a in range(len(ts)):
            for b in range(a + 1, len(ts)):
                same_t = ts[a]["id"] == ts[b]["id"]
                same_f = ids[a] == ids[b]
                if same_t and same_f:
                    self.pairs[0] += 1
                elif same_f:
                    self.pairs[1] += 1
                elif same_t:
                    self.pairs[2] += 1


def prf(tp, fp, fn):
    p = tp / (tp + fp) if tp + fp else 1.0
    r = tp / (tp + fn) if tp + fn else 1.0
    f = 2 * p * r / (p + r) if p + r else 0.0
    return p, r, f


def table(name, t):
    print("== %s (%d files) ==" % (name, t.files))
    print("  %-10s %5s %5s %5s %7s %7s %7s" % ("cuts", "true", "hit", "false", "prec", "recall", "F1"))
    for k in ("all",) + CUT_KINDS:
        tp, fp, fn = t.tp[k], t.fp[k], t.fn[k]
        if tp + fp + fn == 0:
            continue
        p, r, f = prf(tp, fp, fn)
        print("  %-10s %5d %5d %5d %7.3f %7.3f %7.3f" % (k, tp + fn, tp, fp, p, r, f))
    if t.tp["all"]:
        print("  kind right on matched cuts: %.3f" % (t.kind_right / t.tp["all"]))
    if t.returning:
        p, r, f = prf(*t.pairs)
        print("  returning shots recognised: %d/%d = %.3f; same-id pair F1 %.3f (prec %.3f, recall %.3f)" % (
            t.recognised, t.returning, t.recognised / t.returning, f, p, r))
    elif t.pairs[1]:
        print("  same-id pairs where none are the same: %d" % t.pairs[1])
    if t.motion_files:
        print("  false cuts on camera-motion material: %d" % t.false_motion)
    if t.flash_files:
        print("  false cuts on flash material: %d" % t.false_flash)
    print("  files whose shots run from the first picture to the last: %d/%d" % (t.shots_ok, t.files))


def main():
    d = sys.argv[1]
    kinds, total = {}, Tally()
    for name in sorted(os.listdir(d)):
        if not name.endswith(".json") or name.endswith(".result.json"):
            continue
        stem = name[:-5]
        rpath = os.path.join(d, stem + ".result.json")
        if not os.path.exists(rpath):
            print("no result for %s" % stem, file=sys.stderr)
            continue
        with open(os.path.join(d, name)) as f:
            answers = json.load(f)
        with open(rpath) as f:
            result = json.load(f)
        kinds.setdefault(answers["kind"], Tally()).add(answers, result)
        total.add(answers, result)
        if os.environ.get("VERBOSE"):
            one = Tally()
            one.add(answers, result)
            p, r, f1 = prf(one.tp["all"], one.fp["all"], one.fn["all"])
            print("%-32s F1 %.3f  fp %d fn %d  returning %d/%d" % (stem, f1, one.fp["all"], one.fn["all"],
                                                                   one.recognised, one.returning))
    for k in sorted(kinds):
        table(k, kinds[k])
    table("all", total)


if __name__ == "__main__":
    main()
