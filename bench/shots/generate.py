#!/usr/bin/env python3
"""Writes shot sequences with known answers: FFmpeg lavfi sources with seeds
as camera set-ups (static, panning, zooming), joined by hard cuts, fades
through black and dissolves, with flashes inside some shots and set-ups that
return later (continuing their motion), encoded as MPEG-2, H.264 or MPEG-4
part 2 at several sizes. Beside each NAME.mkv goes NAME.json:
  {"kind", "fps", "frames", "duration", "motion_only", "flash_only",
   "cuts": [{"time", "kind"}], "shots": [{"start", "end", "id"}]}
with times in seconds (picture index / rate).

  generate.py OUTDIR [--seed N] [--quick]
"""
import argparse
import json
import os
import random
import subprocess
import sys
from fractions import Fraction

# zoom into the source, horizontal and vertical place of the window
FRAMINGS = [(z, px, py) for z in (1.25, 1.8, 2.6) for px in (0.0, 1.0) for py in (0.0, 1.0)]
LOOKS = ["testsrc2", "smptehdbars", "mandelbrot", "cellauto", "life", "gradients", "noisycolor"]
MANDEL_POINTS = [(-0.743643887, -0.131825904), (-0.7453, 0.1127), (-1.25066, 0.02012), (-0.16, 1.0405),
                 (0.2549, 0.0005), (-1.7497, 0.0)]


def rgb(rng):
    return "0x%02x%02x%02x" % (rng.randrange(256), rng.randrange(256), rng.randrange(256))


class Setup:
    """One camera set-up: a source with its parameters and its motion."""
    labels = 0

    def __init__(self, rng, look, motion, framing):
        self.look = look
        self.framing = framing
        self.motion = motion
        self.seed = rng.randrange(1, 1 << 30)
        r = random.Random(self.seed)
        self.params = {
            "hue": r.choice([0, 0, 60, 120, 200, 280]),
            "framex": r.random(), "framey": r.random(), "boxx": r.random(), "boxy": r.random(),
            "colors": [rgb(r) for _ in range(4)],
            "mandel": r.choice(MANDEL_POINTS), "scale": r.uniform(0.02, 0.6),
            "rule": r.choice([18, 30, 45, 57, 73, 90, 110, 150]), "fill": r.uniform(0.2, 0.7),
            "ratio": r.uniform(0.15, 0.5), "nbc": r.randint(2, 4), "speed": r.uniform(0.0003, 0.001),
            "tint": (r.randint(70, 190), r.randint(70, 190)),
            "noise": r.randint(4, 20),
            "panperiod": r.uniform(2.0, 6.0), "zoomperiod": r.uniform(3.0, 8.0),
            "fastpan": r.uniform(0.8, 1.6),  # canvas widths a second
        }
        # frames of this set-up used so far; the automata first settle from their random start
        self.cursor = 0 if look not in ("life", "cellauto") else 125

    def chain(self, w, h, rate):
        """Filter chain producing w x h yuv420p frames at rate from set-up time 0."""
        p = self.params
        pan = self.motion in ("pan", "fastpan")
        cw, ch = (w * 3 // 2 // 2 * 2, h * 3 // 2 // 2 * 2) if pan else (w, h)
        # The framing (how far zoomed in, which corner): set-ups of one source
        # differ in it.
        zoom, px, py = self.framing
        bw, bh = int(cw * zoom) // 2 * 2, int(ch * zoom) // 2 * 2
        fx, fy = int((bw - cw) * px) // 2 * 2, int((bh - ch) * py) // 2 * 2
        size = "%dx%d" % (bw, bh)
        if self.look == "testsrc2":
            src = "testsrc2=s=%s:r=%s,hue=h=%d" % (size, rate, p["hue"])
        elif self.look == "smptehdbars":
            src = "smptehdbars=s=%s:r=%s,noise=alls=%d:allf=t:all_seed=%d" % (size, rate, p["noise"], self.seed % 99991)
        elif self.look == "mandelbrot":
            x, y = p["mandel"]
            src = "mandelbrot=s=%s:r=%s:start_x=%.9f:start_y=%.9f:start_scale=%.4f:end_scale=%.4f:end_pts=2000" % (
                size, rate, x, y, p["scale"], p["scale"] * 0.5)
        elif self.look in ("cellauto", "life"):
            # a moving texture in a box over a still backdrop of the set-up's own
            tw, th = bw // 2 // 2 * 2, bh // 2 // 2 * 2
            if self.look == "cellauto":
                u, v = p["tint"]
                tex = ("cellauto=s=%dx%d:r=%s:rule=%d:random_seed=%d:random_fill_ratio=%.3f,scale=%dx%d:flags=neighbor,"
                       "format=yuv420p,lutyuv=y=40+val*0.6:u=%d:v=%d") % (
                    tw // 8, th // 8, rate, p["rule"], self.seed % 99991, p["fill"], tw, th, u, v)
            else:
                tex = ("life=s=%dx%d:r=%s:seed=%d:ratio=%.3f:mold=20:life_color=%s:death_color=%s:mold_color=%s,"
                       "scale=%dx%d:flags=neighbor,format=yuv420p") % (tw // 8, th // 8, rate, self.seed % 99991, p["ratio"],
                                                    p["colors"][0], p["colors"][1], p["colors"][2], tw, th)
            back = "gradients=s=%s:r=%s:seed=%d:speed=0.00001:nb_colors=3:c0=%s:c1=%s:c2=%s,format=yuv420p" % (
                size, rate, (self.seed + 7) % 99991, p["colors"][1], p["colors"][3], p["colors"][2])
            label = "t%d_%d" % (self.seed % 100000, Setup.labels)
            Setup.labels += 1
            src = "%s[%sa];%s[%sb];[%sb][%sa]overlay=x=%d:y=%d" % (
                tex, label, back, label, label, label, int((bw - tw) * p["boxx"]), int((bh - th) * p["boxy"]))
        elif self.look == "gradients":
            cs = ":".join("c%d=%s" % (i, c) for i, c in enumerate(p["colors"][:p["nbc"]]))
            src = "gradients=s=%s:r=%s:seed=%d:speed=%.4f:nb_colors=%d:%s" % (
                size, rate, self.seed % 99991, p["speed"], p["nbc"], cs)
        else:  # noisycolor
            src = "color=c=%s:s=%s:r=%s,noise=alls=%d:allf=t+u:all_seed=%d" % (
                p["colors"][3], size, rate, p["noise"], self.seed % 99991)
        src += ",format=yuv420p,crop=%d:%d:%d:%d" % (cw, ch, fx, fy)
        if self.motion == "pan":
            src += ",crop=%d:%d:x='(iw-ow)*(0.5+0.5*sin(2*PI*t/%.3f))':y='(ih-oh)*(0.5+0.5*cos(2*PI*t/%.3f))'" % (
                w, h, p["panperiod"], p["panperiod"] * 1.3)
        elif self.motion == "fastpan":
            # triangle wave across the canvas: fast, never a jump
            src += ",crop=%d:%d:x='(iw-ow)*abs(mod(t*%.3f,2)-1)':y='(ih-oh)*(0.5+0.4*sin(2*PI*t/3))'" % (
                w, h, p["fastpan"] * w / (cw - w))
        elif self.motion == "zoom":
            src += (",zoompan=z='1.25+0.25*sin(2*PI*in/(%s*%.3f))':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2'"
                    ":d=1:s=%dx%d:fps=%s") % (rate, p["zoomperiod"], w, h, rate)
        return src + ",format=yuv420p,setsar=1"


# Kinds of material: how long, which transitions, how many returns, motion, flashes.
KINDS = {
    "short":     dict(seconds=10, trans={"hard": 1.0}, ret=0.0, motion=0.3, flash=0.0, shot=(1.5, 4.0)),
    "hard":      dict(seconds=40, trans={"hard": 1.0}, ret=0.2, motion=0.3, flash=0.0, shot=(0.3, 6.0)),
    "fade":      dict(seconds=45, trans={"fade": 0.8, "hard": 0.2}, ret=0.2, motion=0.3, flash=0.0, shot=(1.5, 6.0)),
    "dissolve":  dict(seconds=45, trans={"dissolve": 0.8, "hard": 0.2}, ret=0.2, motion=0.3, flash=0.0, shot=(2.0, 6.0)),
    "returning": dict(seconds=60, trans={"hard": 0.7, "dissolve": 0.15, "fade": 0.15}, ret=0.6, motion=0.4,
                      flash=0.0, shot=(1.0, 5.0), setups=6),
    "motion":    dict(seconds=30, trans={"hard": 1.0}, ret=0.0, motion=1.0, flash=0.0, shot=(3.0, 8.0), fast=True),
    "flash":     dict(seconds=30, trans={"hard": 1.0}, ret=0.0, motion=0.3, flash=1.0, shot=(3.0, 8.0)),
    "mixed":     dict(seconds=90, trans={"hard": 0.6, "dissolve": 0.2, "fade": 0.2}, ret=0.35, motion=0.4,
                      flash=0.15, shot=(0.3, 12.0)),
    "long":      dict(seconds=600, trans={"hard": 0.6, "dissolve": 0.2, "fade": 0.2}, ret=0.35, motion=0.4,
                      flash=0.1, shot=(0.5, 20.0), setups=30),
}

ENCODINGS = [
    ("mpeg2video", 720, 576, ["-c:v", "mpeg2video", "-b:v", "5M", "-maxrate", "8M", "-bufsize", "2M"]),
    ("h264", 640, 360, ["-c:v", "libx264", "-preset", "veryfast", "-crf", "23"]),
    ("mpeg4", 480, 270, ["-c:v", "mpeg4", "-q:v", "5"]),
    ("h264", 320, 180, ["-c:v", "libx264", "-preset", "veryfast", "-crf", "26"]),
    ("mpeg2video", 480, 270, ["-c:v", "mpeg2video", "-q:v", "6"]),
    ("mpeg4", 640, 360, ["-c:v", "mpeg4", "-q:v", "4"]),
]
RATES = ["25", "25", "30", "24"]


def plan(rng, kind, rate):
    """Shots, transitions and flashes of one file, in frames."""
    k = KINDS[kind]
    fps = float(Fraction(rate))
    total = int(k["seconds"] * fps)
    nsetups = k.get("setups", 40)
    setups = []
    framings = {}

    def new_setup():
        moving = rng.random() < k["motion"]
        if k.get("fast") and moving:
            motion = rng.choice(["fastpan", "fastpan", "zoom", "pan"])
        else:
            motion = rng.choice(["pan", "zoom", "fastpan"]) if moving else "static"
        look = rng.choice(LOOKS)
        # flat colour cannot show motion
        if look == "noisycolor" and motion != "static":
            look = rng.choice(LOOKS[:-1])
        left = framings.setdefault(look, rng.sample(FRAMINGS, len(FRAMINGS)))
        framing = left.pop() if left else rng.choice(FRAMINGS)
        setups.append(Setup(rng, look, motion, framing))
        return len(setups) - 1

    shots, transitions = [], []
    used = 0
    while used < total:
        # transition into this shot
        tr = None
        if shots:
            kinds, weights = zip(*k["trans"].items())
            t = rng.choices(kinds, weights)[0]
            if t == "dissolve":
                tr = ("dissolve", max(2, int(rng.uniform(0.5, 2.0) * fps)))
            elif t == "fade":
                shape = rng.choice(["both", "both", "out", "in"])
                fo = int(rng.uniform(0.4, 1.2) * fps) if shape in ("both", "out") else 0
                fi = int(rng.uniform(0.4, 1.2) * fps) if shape in ("both", "in") else 0
                hold = int(rng.choice([0, 0, rng.uniform(0.1, 1.0)]) * fps) if shape == "both" else int(rng.uniform(0.2, 1.0) * fps)
                tr = ("fade", fo, hold, fi)
            else:
                tr = ("hard",)
        lo, hi = k["shot"]
        length = int(rng.uniform(lo, hi) * fps)
        # Every shot shows 0.8 s alone beside its transitions: the one it
        # opens with (a dissolve's or a fade-in's pictures) and this one.
        if tr and tr[0] in ("dissolve", "fade"):
            into, out_of = (tr[1], tr[1]) if tr[0] == "dissolve" else (tr[3], tr[1])
            length = max(length, into + int(0.8 * fps))
            prev = shots[-1]
            prev["frames"] = max(prev["frames"], prev["opening"] + out_of + int(0.8 * fps))
        choices = [s for s in range(len(setups)) if not shots or s != shots[-1]["setup"]]
        if choices and (rng.random() < k["ret"] or len(setups) >= nsetups):
            setup = rng.choice(choices)
        else:
            setup = new_setup()
        flash = None
        if rng.random() < k["flash"] and length > int(1.5 * fps):
            at = rng.randint(int(0.6 * fps), length - int(0.6 * fps))
            flash = (at, rng.randint(1, 4), rng.uniform(0.3, 0.6))
        opening = tr[1] if tr and tr[0] == "dissolve" else tr[3] if tr and tr[0] == "fade" else 0
        shots.append(dict(setup=setup, frames=length, flash=flash, opening=opening))
        transitions.append(tr)
        used += length - (tr[1] if tr and tr[0] == "dissolve" else 0) + (tr[2] if tr and tr[0] == "fade" else 0)
    return setups, shots, transitions


def build(setups, shots, transitions, w, h, rate):
    """The filter graph and the answers (cut frames as fractions, shot frames)."""
    parts, cuts, bounds = [], [], []
    tb = "settb=1/(%s),setpts=N" % rate
    acc, accframes = None, 0
    for i, (shot, tr) in enumerate(zip(shots, transitions)):
        st = setups[shot["setup"]]
        chain = "%s,trim=start_frame=%d:end_frame=%d,setpts=PTS-STARTPTS" % (
            st.chain(w, h, rate), st.cursor, st.cursor + shot["frames"])
        st.cursor += shot["frames"]
        if shot["flash"]:
            at, n, b = shot["flash"]
            chain += ",eq=brightness=%.3f:enable='between(n,%d,%d)'" % (b, at, at + n - 1)
        nxt = transitions[i + 1] if i + 1 < len(transitions) else None
        if nxt and nxt[0] == "fade" and nxt[1] > 0:
            chain += ",fade=t=out:start_frame=%d:nb_frames=%d" % (shot["frames"] - nxt[1], nxt[1])
        if tr and tr[0] == "fade" and tr[3] > 0:
            chain += ",fade=t=in:start_frame=0:nb_frames=%d" % tr[3]
        seg = "s%d" % i
        parts.append("%s,%s[%s]" % (chain, tb, seg))
        if acc is None:
            acc, accframes = seg, shot["frames"]
            bounds.append((0, shot["setup"]))
            continue
        out = "a%d" % i
        if tr[0] == "hard":
            parts.append("[%s][%s]concat=n=2:v=1:a=0,%s[%s]" % (acc, seg, tb, out))
            cut = Fraction(accframes)
            accframes += shot["frames"]
        elif tr[0] == "fade":
            _, fo, hold, fi = tr
            if hold > 0:
                parts.append("color=c=black:s=%dx%d:r=%s,format=yuv420p,trim=end_frame=%d,%s[b%d]" % (w, h, rate, hold, tb, i))
                parts.append("[%s][b%d][%s]concat=n=3:v=1:a=0,%s[%s]" % (acc, i, seg, tb, out))
            else:
                parts.append("[%s][%s]concat=n=2:v=1:a=0,%s[%s]" % (acc, seg, tb, out))
            cut = Fraction(accframes + hold)
            accframes += hold + shot["frames"]
        else:
            d = tr[1]
            parts.append("[%s][%s]xfade=transition=fade:duration=%s:offset=%s,%s[%s]" % (
                acc, seg, float(Fraction(d) / Fraction(rate)), float(Fraction(accframes - d) / Fraction(rate)), tb, out))
            cut = Fraction(accframes - d) + Fraction(d, 2)
            accframes += shot["frames"] - d
        cuts.append((cut, tr[0]))
        bounds.append((cut, shot["setup"]))
        acc = out
    return ";".join(parts), acc, accframes, cuts, bounds


def write(outdir, name, kind, rng, enc, rate):
    codec, w, h, args = enc
    setups, shots, transitions = plan(rng, kind, rate)
    graph, last, frames, cuts, bounds = build(setups, shots, transitions, w, h, rate)
    path = os.path.join(outdir, name + ".mkv")
    script = os.path.join(outdir, name + ".graph")
    with open(script, "w") as f:
        f.write(graph)
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-filter_complex_script", script,
           "-map", "[%s]" % last, "-frames:v", str(frames), "-pix_fmt", "yuv420p"] + args + [path]
    subprocess.run(cmd, check=True)
    os.remove(script)
    fps = Fraction(rate)
    first_seen, ids = {}, []
    for _, setup in bounds:
        first_seen.setdefault(setup, len(first_seen))
        ids.append(first_seen[setup])
    starts = [float(b / fps) for b, _ in bounds]
    duration = float(Fraction(frames) / fps)
    answers = {
        "kind": kind, "codec": codec, "size": "%dx%d" % (w, h), "fps": float(fps), "frames": frames,
        "duration": duration,
        "motion_only": kind == "motion", "flash_only": kind == "flash",
        "cuts": [{"time": float(c / fps), "kind": k} for c, k in cuts],
        "shots": [{"start": s, "end": (starts[i + 1] if i + 1 < len(starts) else duration), "id": ids[i]}
                  for i, s in enumerate(starts)],
        "setups": [{"look": s.look, "motion": s.motion} for s in setups],
        "flashes": sum(1 for s in shots if s["flash"]),
    }
    with open(os.path.join(outdir, name + ".json"), "w") as f:
        json.dump(answers, f, indent=1)
    return path


# (kind, files) of the bench; --quick writes one of each except the long one.
SET = [("short", 4), ("hard", 4), ("fade", 3), ("dissolve", 3), ("returning", 3), ("motion", 4), ("flash", 4),
       ("mixed", 3), ("long", 1)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--kinds", default="")
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    wanted = set(a.kinds.split(",")) if a.kinds else None
    jobs = []
    n = 0
    for kind, count in SET:
        if a.quick:
            count = 0 if kind == "long" else 1
        for j in range(count):
            n += 1
            if wanted and kind not in wanted:
                continue
            enc = ENCODINGS[(n - 1) % len(ENCODINGS)]
            if kind == "long":
                enc = ENCODINGS[3]
            rate = RATES[(n - 1) % len(RATES)]
            name = "%s_%02d_%s_%s" % (kind, j + 1, enc[0], enc[1])
            jobs.append((name, kind, random.Random(a.seed * 1000 + n), enc, rate))
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "4"))) as pool:
        for path in pool.map(lambda j: write(a.outdir, *j), jobs):
            print(path, file=sys.stderr)


if __name__ == "__main__":
    main()
