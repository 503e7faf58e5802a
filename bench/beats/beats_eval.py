#!/usr/bin/env python3
"""Scores the beat and tempo stage on generated drum music with known beats.

Writes the material with vorn_beats_synth into a temporary folder (or --work),
encodes it as WAV, MP3 and AAC with ffmpeg (and a copy with pink noise of a
fixed seed mixed in), runs the stage on every file and prints one table per
kind of material:

  beat F1        one-to-one matches within +-70 ms (no beats trimmed)
  tempo exact    share of the music's time where the reported tempo is within
                 4 % of the true tempo
  tempo octave   the same, also accepting double or half the true tempo
  quiet beats    reported beats inside passages without music (less 70 ms at
                 either edge)
  quiet tempo    seconds of reported tempo inside those passages (the same)

By default each file is decoded by ffmpeg into the evaluation driver
(`ffmpeg -i FILE -f s16le - | vorn_beats_eval`). --command takes any command
that prints the JSON of the stage (top-level keys "tempo" and "beats"), with
{file} for the file, e.g. --command 'vorn analyze {file} --format json'.

  bench/beats/beats_eval.py [--build build/dev] [--work DIR] [--jobs 4]
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

BEAT_TOLERANCE = 0.07
TEMPO_TOLERANCE = 0.04
TEMPO_STEP = 0.01  # seconds between the instants where the tempo is compared
NOISE_AMPLITUDE = 0.03
ENCODINGS = {"wav": [], "mp3": ["-c:a", "libmp3lame", "-b:a", "128k"], "aac": ["-c:a", "aac", "-b:a", "128k"]}
EXTENSIONS = {"wav": "wav", "mp3": "mp3", "aac": "m4a"}
TARGET_F1 = 0.95
TARGET_TEMPO = 0.9


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, **kwargs)


def encode(source, target, codec):
    run(["ffmpeg", "-v", "error", "-y", "-i", source] + ENCODINGS[codec] + [target])


def add_noise(source, target, seed):
    noise = "anoisesrc=color=pink:amplitude=%g:seed=%d:sample_rate=44100" % (NOISE_AMPLITUDE, seed)
    run(["ffmpeg", "-v", "error", "-y", "-i", source, "-f", "lavfi", "-i", noise, "-filter_complex",
         "[1]aformat=channel_layouts=stereo[n];[0][n]amix=inputs=2:duration=first:normalize=0", target])


def analyse(path, driver, command):
    if command:
        out = run(shlex.split(command.replace("{file}", shlex.quote(path)))).stdout
    else:
        decode = subprocess.Popen(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"],
                                  stdout=subprocess.PIPE)
        out = run([driver, "--rate", "44100", "--channels", "2"], stdin=decode.stdout).stdout
        decode.stdout.close()
        if decode.wait() != 0:
            raise RuntimeError("ffmpeg failed on " + path)
    result = json.loads(out)
    return result["tempo"], result["beats"]


def beat_scores(truth, reported):
    """F1, precision, recall of one-to-one matches within the tolerance."""
    reported = sorted(reported)
    used = [False] * len(reported)
    matched = 0
    j = 0
    for t in truth:
        while j < len(reported) and reported[j] < t - BEAT_TOLERANCE:
            j += 1
        k = j
        best = None
        while k < len(reported) and reported[k] <= t + BEAT_TOLERANCE:
            if not used[k] and (best is None or abs(reported[k] - t) < abs(reported[best] - t)):
                best = k
            k += 1
        if best is not None:
            used[best] = True
            matched += 1
    precision = matched / len(reported) if reported else 0.0
    recall = matched / len(truth) if truth else 0.0
    f1 = 2 * precision * recall / (precision + recall) if precision + recall > 0 else 0.0
    return f1, precision, recall


def tempo_at(segments, t, start="start", end="end"):
    for s in segments:
        if s[start] <= t <= s[end]:
            span = max(1e-9, s[end] - s[start])
            return s["bpmStart"] + (s["bpmEnd"] - s["bpmStart"]) * (t - s[start]) / span
    return 0.0


def tempo_scores(truth, reported):
    exact = octave = total = 0
    for segment in truth:
        t = segment["start"]
        while t < segment["end"]:
            true = tempo_at([segment], t)
            got = tempo_at(reported, t)
            total += 1
            if got > 0:
                if abs(got - true) <= TEMPO_TOLERANCE * true:
                    exact += 1
                    octave += 1
                elif any(abs(got - f * true) <= TEMPO_TOLERANCE * f * true for f in (0.5, 2.0)):
                    octave += 1
            t += TEMPO_STEP
    return (exact / total, octave / total) if total else (0.0, 0.0)


def quiet_scores(quiet, beats, tempo):
    count = 0
    seconds = 0.0
    for a, b in quiet:
        a += BEAT_TOLERANCE
        b -= BEAT_TOLERANCE
        count += sum(1 for t in beats if a < t < b)
        for s in tempo:
            seconds += max(0.0, min(b, s["end"]) - max(a, s["start"]))
    return count, seconds


def score(item, driver, command):
    tempo, beats = analyse(item["path"], driver, command)
    answers = item["answers"]
    times = [b["time"] for b in beats]
    f1, precision, recall = beat_scores(answers["beats"], times)
    exact, octave = tempo_scores(answers["tempo"], tempo)
    quiet_beats, quiet_tempo = quiet_scores(answers["quiet"], times, tempo)
    reported = sorted(s["bpmStart"] for s in tempo)
    return dict(item, f1=f1, precision=precision, recall=recall, exact=exact, octave=octave, quiet_beats=quiet_beats,
                quiet_tempo=quiet_tempo, median_bpm=reported[len(reported) // 2] if reported else 0.0)


def table(title, header, rows):
    print("\n## " + title)
    widths = [max(len(str(h)), *(len(str(r[i])) for r in rows)) for i, h in enumerate(header)]
    print("  ".join(str(h).ljust(w) for h, w in zip(header, widths)))
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/dev", help="build folder with bench/beats/ (default build/dev)")
    parser.add_argument("--work", help="folder for the material (default: a temporary one, removed after)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--codecs", default=",".join(ENCODINGS), help="encodings to score (default wav,mp3,aac)")
    parser.add_argument("--command", help="command printing the stage's JSON for {file} instead of the driver")
    args = parser.parse_args()
    tools = os.path.join(args.build, "bench", "beats")
    synth = os.path.join(tools, "vorn_beats_synth")
    driver = os.path.join(tools, "vorn_beats_eval")
    with tempfile.TemporaryDirectory() as temporary:
        work = args.work or temporary
        source = os.path.join(work, "source")
        os.makedirs(source, exist_ok=True)
        run([synth, source])
        items = []
        jobs = []
        with open(os.path.join(source, "material.tsv")) as listing:
            lines = [line.rstrip("\n").split("\t") for line in listing if line.strip()]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for index, (name, kind, label) in enumerate(lines):
                with open(os.path.join(source, name + ".answers.json")) as f:
                    answers = json.load(f)
                wav = os.path.join(source, name + ".wav")
                variants = [("", wav)]
                if kind == "steady" and not label.endswith("+band"):
                    noisy = os.path.join(work, name + "-noise.wav")
                    jobs.append(pool.submit(add_noise, wav, noisy, 1000 + index))
                    variants.append(("+noise", noisy))
                for suffix, path in variants:
                    for codec in args.codecs.split(","):
                        target = path if codec == "wav" else os.path.join(work, "%s%s.%s" % (name, suffix, EXTENSIONS[codec]))
                        items.append({"name": name + suffix, "kind": kind, "label": label + suffix, "codec": codec,
                                      "path": target, "answers": answers, "source": path})
            for job in jobs:
                job.result()
            encodes = [pool.submit(encode, i["source"], i["path"], i["codec"]) for i in items if i["codec"] != "wav"]
            for job in encodes:
                job.result()
            results = list(pool.map(lambda i: score(i, driver, args.command), items))

    failures = []
    steady = [r for r in results if r["kind"] == "steady"]
    groups = {}
    for r in steady:
        groups.setdefault((r["label"], r["codec"]), []).append(r)
    rows = []
    for (label, codec), members in sorted(groups.items()):
        worst_f1 = min(members, key=lambda r: r["f1"])
        worst_tempo = min(members, key=lambda r: r["exact"])
        rows.append([label, codec, len(members), "%.3f" % (sum(r["f1"] for r in members) / len(members)),
                     "%.3f (%s)" % (worst_f1["f1"], worst_f1["name"]),
                     "%.3f" % (sum(r["exact"] for r in members) / len(members)),
                     "%.3f (%s)" % (worst_tempo["exact"], worst_tempo["name"]), "%.3f" % min(r["octave"] for r in members)])
    table("steady patterns (60 to 200 BPM)",
          ["pattern", "codec", "files", "F1 mean", "F1 min (file)", "tempo exact mean", "tempo exact min (file)",
           "tempo octave min"], rows)
    for r in steady:
        if r["f1"] < TARGET_F1 or r["exact"] < TARGET_TEMPO:
            failures.append(r)

    for kind, title in (("change", "tempo change 100 -> 140 BPM"), ("ramp", "tempo ramp 90 -> 130 BPM")):
        members = [r for r in results if r["kind"] == kind]
        table(title, ["file", "codec", "F1", "precision", "recall", "tempo exact", "tempo octave"],
              [[r["name"], r["codec"], "%.3f" % r["f1"], "%.3f" % r["precision"], "%.3f" % r["recall"], "%.3f" % r["exact"],
                "%.3f" % r["octave"]] for r in members])
        failures += [r for r in members if r["f1"] < TARGET_F1 or r["exact"] < TARGET_TEMPO]

    members = [r for r in results if r["kind"] == "nomusic"]
    table("music with speech-like, silent and noise passages between",
          ["file", "codec", "F1", "tempo exact", "tempo octave", "quiet beats", "quiet tempo s"],
          [[r["name"], r["codec"], "%.3f" % r["f1"], "%.3f" % r["exact"], "%.3f" % r["octave"], r["quiet_beats"],
            "%.2f" % r["quiet_tempo"]] for r in members])
    failures += [r for r in members if r["f1"] < TARGET_F1 or r["exact"] < TARGET_TEMPO or r["quiet_beats"] or r["quiet_tempo"] > 0]

    members = [r for r in results if r["kind"] == "clicks"]
    table("the demo's 120 BPM click track after its programme part",
          ["file", "codec", "F1", "tempo exact", "median BPM", "programme beats", "programme tempo s"],
          [[r["name"], r["codec"], "%.3f" % r["f1"], "%.3f" % r["exact"], "%.1f" % r["median_bpm"], r["quiet_beats"],
            "%.2f" % r["quiet_tempo"]] for r in members])
    failures += [r for r in members if r["f1"] < TARGET_F1 or r["exact"] < TARGET_TEMPO or r["quiet_beats"] or r["quiet_tempo"] > 0]

    print("\n%d of %d files miss a target (F1 >= %.2f, tempo exact >= %.2f, nothing in passages without music)"
          % (len(failures), len(results), TARGET_F1, TARGET_TEMPO))
    for r in failures:
        print("  %s %s: F1 %.3f (P %.3f R %.3f) tempo %.3f octave %.3f quiet beats %d tempo %.2f s, median %.1f BPM"
              % (r["name"], r["codec"], r["f1"], r["precision"], r["recall"], r["exact"], r["octave"], r["quiet_beats"],
                 r["quiet_tempo"], r["median_bpm"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
