"""Broadcast recordings of known structure for the break stage's bench.

Every recording is a programme (scenes of moving colour gradients, a
speech-like noise sound, optionally a station logo in the top right corner or
a letterbox) interrupted by advertising breaks: spots made of other lavfi
sources, each with its own sound. Separators between the parts are black
pictures, quiet audio or both. The answer (breaks and spots, in seconds) is
written beside each recording as NAME.truth.json; the deciding code never
reads it.
"""
import json
import os
import random
import subprocess

W, H, FPS, RATE = 384, 288, 25, 48000
FRAME = 1.0 / FPS
LOGO = "drawbox=x=iw-68:y=16:w=48:h=28:color=0xf0f0f0@0.9:t=fill,drawbox=x=iw-60:y=22:w=32:h=16:color=0xc02030:t=fill"
MARK = "drawbox=x=iw-56:y=26:w=30:h=30:color=0xf0e040:t=fill,drawbox=x=iw-48:y=34:w=14:h=14:color=0x2040c0:t=fill"
LETTERBOX_H = 216  # 16:9 picture inside the 4:3 frame

KINDS = {
    # separators, programme logo, programme letterboxed, programme pauses, ...
    "black_silence": dict(seps=["both"], logo=True),
    "black_only": dict(seps=["black"], logo=True),
    "silence_only": dict(seps=["quiet"], logo=True),
    "logo_mark": dict(seps=["both", "black", "quiet"], logo=True, mark=True),
    "letterbox": dict(seps=["both"], logo=False, letterbox=True),
    "pauses": dict(seps=["both", "black", "quiet"], logo=True, pauses=True),
    "edges": dict(seps=["both", "black", "quiet"], logo=True, edges=True),
    "loud_lengths": dict(seps=["both"], logo=False, loud=True),
    "no_ads": dict(seps=["both"], logo=True, pauses=True, ads=False),
}


def frames(seconds):
    return round(seconds * FPS) * FRAME


def spot_length(rng):
    while True:
        n = rng.randint(10, 60)
        if n % 5:
            return n


class Track:
    """Video and audio clips laid end to end, with the filter of each."""

    def __init__(self):
        self.video = []  # [filter without duration, seconds]
        self.audio = []

    def add_video(self, chain, seconds):
        self.video.append([chain, seconds])

    def add_audio(self, chain, seconds):
        self.audio.append([chain, seconds])


def colour(rng, lo=70, hi=230):
    return "0x%02x%02x%02x" % tuple(rng.randint(lo, hi) for _ in range(3))


def programme_scene(rng, recipe):
    h = LETTERBOX_H if recipe.get("letterbox") else H
    cs = ":".join("c%d=%s" % (i, colour(rng)) for i in range(4))
    # Smooth gradients drawn at half size (a quarter of the cost) and scaled up.
    chain = ("gradients=s=%dx%d:r=%d:n=4:%s:seed=%d:speed=%.3f:type=%d,scale=%d:%d,format=yuv420p,"
             "noise=alls=6:allf=t" % (W // 2, h // 2, FPS, cs, rng.randint(0, 1 << 30), rng.uniform(0.005, 0.03),
                                      rng.choice([0, 1, 2]), W, h))
    if recipe.get("letterbox"):
        chain += ",pad=%d:%d:0:%d:black" % (W, H, (H - h) // 2)
    if recipe.get("logo"):
        chain += "," + LOGO
    return chain


def programme_sound(rng, recipe):
    seed = rng.randint(0, 1 << 30)
    a = rng.uniform(0.30, 0.36)
    f1, f2 = rng.uniform(0.2, 0.5), rng.uniform(1.5, 3.5)
    return ("anoisesrc=r=%d:c=pink:a=%.3f:seed=%d,lowpass=f=3500,"
            "volume='0.55+0.4*sin(2*PI*%.3f*t)*sin(2*PI*%.3f*t)':eval=frame" % (RATE, a, seed, f1, f2))


def spot_shot(rng, letterbox=False):
    h = LETTERBOX_H if letterbox else H
    s = "s=%dx%d:r=%d" % (W, h, FPS)
    kind = rng.choice(["mandelbrot", "sierpinski", "testsrc2", "life", "smpte", "spectrum", "yuvtest"])
    hue = rng.randint(0, 359)
    if kind == "mandelbrot":
        chain = "mandelbrot=%s:inner=mincol:start_scale=%.2f:end_scale=%.3f,hue=h=%d" % (
            s, rng.uniform(1.5, 3.0), rng.uniform(0.05, 0.5), hue)
    elif kind == "sierpinski":
        chain = "sierpinski=%s:seed=%d:type=%s:jump=%d,lutrgb=r='val*0.5+%d':g='val*0.5+%d':b='val*0.5+%d'" % (
            s, rng.randint(0, 1 << 30), rng.choice(["carpet", "triangle"]), rng.randint(1, 3),
            rng.randint(40, 110), rng.randint(40, 110), rng.randint(40, 110))
    elif kind == "testsrc2":
        chain = "testsrc2=%s,hue=h=%d" % (s, hue)
    elif kind == "life":
        chain = "life=%s:seed=%d:mold=%d:life_color=%s:death_color=%s:mold_color=%s" % (
            s, rng.randint(0, 1 << 30), rng.randint(0, 30), colour(rng), colour(rng, 60, 160), colour(rng))
    elif kind == "smpte":
        chain = "smptehdbars=%s,hue=h=%d" % (s, hue)
    elif kind == "spectrum":
        chain = "colorspectrum=%s:type=%s,hue=h=%d" % (s, rng.choice(["black", "white", "all"]), hue)
    else:
        chain = "yuvtestsrc=%s,hue=h=%d:s=%.2f" % (s, hue, rng.uniform(0.5, 1.5))
    chain += ",format=yuv420p"
    if letterbox:
        chain += ",pad=%d:%d:0:%d:black" % (W, H, (H - h) // 2)
    return chain


def spot_sound(rng, loud):
    louder = ",volume=8dB" if loud else ""
    if rng.random() < 0.5:
        f, m = rng.uniform(180, 1200), rng.uniform(0.5, 6)
        a = 0.12
        return ("aevalsrc='%.4f*sin(2*PI*%.2f*t)*(0.7+0.3*sin(2*PI*%.2f*t))+%.4f*sin(2*PI*%.2f*t)':s=%d:c=stereo%s"
                % (a, f, m, a / 2, f * 1.5, RATE, louder))
    c = rng.choice(["white", "pink", "brown"])
    a = {"white": 0.18, "pink": 0.30, "brown": 0.4}[c]
    return "anoisesrc=r=%d:c=%s:a=%.3f:seed=%d,aformat=channel_layouts=stereo%s" % (
        RATE, c, a, rng.randint(0, 1 << 30), louder)


def plan(kind, seed):
    """The parts of one recording: [('programme'|'spot', seconds)], separators, gaps."""
    recipe = KINDS[kind]
    rng = random.Random("%s-%d" % (kind, seed))
    target = rng.uniform(620, 720)
    if not recipe.get("ads", True):
        parts = [("programme", frames(target))]
    else:
        edges = recipe.get("edges")
        count = 5 if edges else 3
        breaks = [[spot_length(rng) for _ in range(rng.randint(3, 5))] for _ in range(count)]
        if edges:
            # Starts inside a break (its last spots, the first cut) and ends
            # inside one (a full spot, then one cut).
            cut = lambda: rng.randint(6, 9) + rng.randint(0, 24) * FRAME
            breaks[0] = [cut()] + breaks[0][-rng.randint(1, 2):]
            breaks[-1] = breaks[-1][:rng.randint(1, 3)] + [cut()]
            n = len(breaks) - 1
        else:
            n = len(breaks) + 1
        short = set(rng.sample(range(n), 2)) if edges else set()
        lengths = [rng.randint(45, 85) if k in short else 0 for k in range(n)]
        budget = target - sum(map(sum, breaks)) - sum(lengths)
        longs = [k for k in range(n) if k not in short]
        weights = [rng.uniform(1, 2) for _ in longs]
        for k, w in zip(longs, weights):
            lengths[k] = max(100, round(budget * w / sum(weights)))
        parts = []
        for k in range(n):
            if not edges:
                parts.append(("programme", frames(lengths[k])))
                if k < len(breaks):
                    parts += [("spot", frames(x)) for x in breaks[k]]
            else:
                parts += [("spot", frames(x)) for x in breaks[k]]
                parts.append(("programme", frames(lengths[k])))
        if edges:
            parts += [("spot", frames(x)) for x in breaks[-1]]
    seps = [rng.choice(recipe["seps"]) for _ in range(len(parts) - 1)]
    gaps = [frames(rng.choice([0.32, 0.4, 0.48, 0.56])) for _ in seps]
    return recipe, rng, parts, seps, gaps


def build(kind, seed):
    """The filter graph and the truth of one recording."""
    recipe, rng, parts, seps, gaps = plan(kind, seed)
    track = Track()
    spots = [i for i, p in enumerate(parts) if p[0] == "spot"]
    marked = rng.choice(spots) if recipe.get("mark") and spots else None
    boxed = rng.choice(spots) if recipe.get("letterbox") and spots else None

    t = 0.0
    truth_parts = []
    for i, (what, seconds) in enumerate(parts):
        # Content of the part without its halves of the separators around it.
        before = gaps[i - 1] / 2 if i > 0 else 0.0
        after = gaps[i] / 2 if i < len(parts) - 1 else 0.0
        content = frames(seconds - before - after)
        truth_parts.append((what, t, t + seconds))
        t += seconds
        if what == "programme":
            left = content
            while left > 1e-6:  # scenes of 6 to 40 s
                d = min(left, frames(rng.uniform(6, 40)))
                if left - d < 3:
                    d = left
                track.add_video(programme_scene(rng, recipe), d)
                left = frames(left - d)
            if recipe.get("pauses"):
                # Quiet pauses of the programme (pictures running on) and
                # one short black gap with the logo staying, silent too.
                left = content
                sound = programme_sound(rng, recipe)
                gap_at = rng.uniform(0.3, 0.7) * content if content > 60 else None
                pos = 0.0
                while left > 1e-6:
                    d = min(left, frames(rng.uniform(12, 45)))
                    if left - d < 3:
                        d = left
                    track.add_audio(sound, d)
                    pos += d
                    left = frames(left - d)
                    if left > 3:
                        p = frames(rng.uniform(0.4, 1.2))
                        track.add_audio("anullsrc=r=%d:cl=stereo" % RATE, p)
                        pos += p
                        left = frames(left - p)
                if gap_at is not None:
                    # Replace the pictures of 0.48 s at gap_at by black with the logo.
                    g = frames(0.48)
                    split_video(track, t - seconds + before, gap_at, g, "color=c=black:s=%dx%d:r=%d,format=yuv420p%s" % (
                        W, H, FPS, "," + LOGO if recipe.get("logo") else ""))
                    split_audio(track, t - seconds + before, gap_at, g)
            else:
                track.add_audio(programme_sound(rng, recipe), content)
        else:
            shots = rng.randint(1, 3)
            left = content
            for k in range(shots):
                d = left if k == shots - 1 else frames(content / shots)
                chain = spot_shot(rng, letterbox=(i == boxed))
                if i == marked:
                    chain += "," + MARK
                track.add_video(chain, d)
                left = frames(left - d)
            track.add_audio(spot_sound(rng, recipe.get("loud")), content)
        if i < len(parts) - 1:
            g, sep = gaps[i], seps[i]
            if sep in ("both", "black"):
                track.add_video("color=c=black:s=%dx%d:r=%d,format=yuv420p" % (W, H, FPS), g)
            else:
                track.video[-1][1] = frames(track.video[-1][1] + g)
            if sep in ("both", "quiet"):
                track.add_audio("anullsrc=r=%d:cl=stereo" % RATE, g)
            else:
                track.audio[-1][1] = frames(track.audio[-1][1] + g)

    breaks = []
    spot_spans = []
    for j, (what, a, b) in enumerate(truth_parts):
        if what != "spot":
            continue
        spot_spans.append([round(a, 3), round(b, 3)])
        if j > 0 and truth_parts[j - 1][0] == "spot":
            breaks[-1][1] = round(b, 3)
        else:
            breaks.append([round(a, 3), round(b, 3)])
    truth = {"kind": kind, "seed": seed, "duration": round(t, 3), "breaks": breaks, "spots": spot_spans}
    return track, truth


def _split(clips, origin, at, g, replacement):
    """Puts `replacement` over [origin + at, origin + at + g) of the clips."""
    pos = 0.0
    start = origin + at
    for idx, (chain, d) in enumerate(clips):
        if pos <= start and start + g <= pos + d - FRAME:
            head = frames(start - pos)
            tail = frames(d - head - g)
            new = []
            if head > 0:
                new.append([chain, head])
            new.append([replacement, g])
            if tail > 0:
                new.append([chain, tail])
            clips[idx:idx + 1] = new
            return
        pos += d


def split_video(track, origin, at, g, chain):
    _split(track.video, origin, at, g, chain)


def split_audio(track, origin, at, g):
    _split(track.audio, origin, at, g, "anullsrc=r=%d:cl=stereo" % RATE)


def graph(track, audio_frame):
    lines = []
    for i, (chain, d) in enumerate(track.video):
        lines.append("%s,trim=duration=%.3f,setpts=PTS-STARTPTS,setsar=1[v%d];" % (chain, d, i))
    for i, (chain, d) in enumerate(track.audio):
        lines.append("%s,atrim=duration=%.5f,asetpts=N/SR/TB,aformat=sample_fmts=fltp:sample_rates=%d:channel_layouts=stereo[a%d];"
                     % (chain, d, RATE, i))
    lines.append("".join("[v%d]" % i for i in range(len(track.video))) + "concat=n=%d:v=1:a=0[v];" % len(track.video))
    lines.append("".join("[a%d]" % i for i in range(len(track.audio))) + "concat=n=%d:v=0:a=1%s[a]" % (
        len(track.audio), ",asetnsamples=n=%d:p=0" % audio_frame if audio_frame else ""))
    return "\n".join(lines)


CODECS = {
    # container, audio frame size the encoder needs (0: any), arguments
    "mpeg2": ("ts", 1152, ["-c:v", "mpeg2video", "-b:v", "1200k", "-maxrate", "2000k", "-bufsize", "1835k", "-g", "12", "-c:a", "mp2", "-b:a", "192k"]),
    "h264": ("mp4", 0, ["-c:v", "libx264", "-preset", "veryfast", "-crf", "24", "-c:a", "aac", "-b:a", "128k"]),
}


def write(kind, seed, codec, folder):
    """Writes one recording and its truth into folder; returns the media path."""
    ext, audio_frame, args = CODECS[codec]
    name = "%s-s%d-%s" % (kind, seed, codec)
    media = os.path.join(folder, name + "." + ext)
    truth_path = os.path.join(folder, name + ".truth.json")
    if os.path.exists(media) and os.path.exists(truth_path):
        return media, truth_path
    track, truth = build(kind, seed)
    script = os.path.join(folder, name + ".graph")
    with open(script, "w") as f:
        f.write(graph(track, audio_frame))
    tmp = media + ".part." + ext
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-filter_complex_script", script,
                    "-map", "[v]", "-map", "[a]", "-pix_fmt", "yuv420p", "-r", str(FPS)] + args + [tmp], check=True)
    os.replace(tmp, media)
    truth["codec"] = codec
    with open(truth_path, "w") as f:
        json.dump(truth, f, indent=1)
    os.remove(script)
    return media, truth_path
