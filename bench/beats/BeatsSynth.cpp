// Writes drum music of known beats as 44.1 kHz stereo WAV files, each with
// an answers file (NAME.answers.json: true beats, true tempo over time,
// passages without music), and a list of the files (material.tsv).
//   vorn_beats_synth OUTDIR
// Every file is fixed by its name: the random generator is seeded from it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Equal seeds give equal sequences. The seed's bytes are folded in one by one, so their order
// counts too. Since each draw moves the state on, adding, removing or reordering draws anywhere
// changes what follows in the same file.
struct Random {
    uint64_t state;
    explicit Random(const std::string& seed) : state(1469598103934665603ull) {
        for (char c : seed) state = (state ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    double Uniform() {  // [0, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits, the precision of a double, are divided by 2^53, so the largest result
        // is still just below 1.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    double Signed() { return 2.0 * Uniform() - 1.0; }
};

// Two channels of equal length that sounds are mixed into. right takes its size from left, which
// works because members are initialised in the order they are declared; swapping the two would
// read left too early.
struct Track {
    std::vector<float> left;
    std::vector<float> right;
    explicit Track(double seconds) : left(static_cast<size_t>(seconds * kRate), 0.0f), right(left.size(), 0.0f) {}
    // Adds to what is there instead of replacing it, and drops whatever runs past the end. The pan
    // goes from -1 (left) to 1 (right) and keeps the power constant: at 0 both sides get 0.707 of
    // the gain, at 0.3 they get about 0.592 and 0.806.
    void Add(size_t at, const std::vector<float>& sound, double gain, double pan) {
        const double l = gain * std::sqrt(0.5 * (1.0 - pan));
        const double r = gain * std::sqrt(0.5 * (1.0 + pan));
        for (size_t i = 0; i < sound.size() && at + i < left.size(); ++i) {
            left[at + i] += static_cast<float>(l * sound[i]);
            right[at + i] += static_cast<float>(r * sound[i]);
        }
    }
};

// ---- sounds of two kits ----
enum class Drum { Kick, Snare, ClosedHat, OpenHat, Ride, Pedal, Rim };

// White noise minus a one-pole low-pass of itself, fading by a factor of e every decay seconds. A
// larger highPass lets the low-pass follow faster, which removes more of the low end but also
// makes the result quieter: at 0.9 only a tenth of the gap between the sample and the previous
// low-pass value remains.
std::vector<float> Noise(Random& random, double seconds, double decay, double highPass) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    double low = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = random.Signed();
        low += highPass * (x - low);
        out[i] = static_cast<float>((x - low) * std::exp(-t / decay));
    }
    return out;
}

// Builds one hit as a mono sound. The noise comes from the shared generator, so the order in which
// sounds are built is part of what fixes a file's content.
std::vector<float> Sound(Drum drum, int kit, Random& random) {
    std::vector<float> out;
    switch (drum) {
        case Drum::Kick: {
            const double length = kit == 0 ? 0.3 : 0.6;
            const double decay = kit == 0 ? 0.09 : 0.25;
            const double base = kit == 0 ? 55.0 : 48.0;
            out.resize(static_cast<size_t>(length * kRate));
            // The pitch falls while the drum sounds, so the phase is summed sample by sample; a
            // sine of f times t would bend the pitch wrongly. Kit 0 starts at 155 Hz and is near
            // 92 Hz after 30 ms. Noise in the first 3 ms gives the hit a sharp edge.
            double phase = 0.0;
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double f = base + 100.0 * std::exp(-t / 0.03);
                phase += 2.0 * kPi * f / kRate;
                out[i] = static_cast<float>(std::sin(phase) * std::exp(-t / decay) + (t < 0.003 ? 0.4 * random.Signed() : 0.0));
            }
            break;
        }
        case Drum::Snare: {
            out = Noise(random, 0.25, kit == 0 ? 0.07 : 0.05, 0.3);
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                out[i] = static_cast<float>(0.6 * out[i] + 0.5 * std::sin(2.0 * kPi * (kit == 0 ? 190.0 : 240.0) * t) * std::exp(-t / 0.04));
            }
            if (kit == 1) {  // a clap: three quick bursts before the body
                // The bursts start 400 samples apart, about 9 ms. With a decay of 4 ms each has
                // dropped to roughly a tenth when the next begins, so they stay distinct.
                std::vector<float> clap = Noise(random, 0.03, 0.004, 0.5);
                for (int k = 0; k < 3; ++k) {
                    for (size_t i = 0; i < clap.size() && i + k * 400 < out.size(); ++i) out[i + k * 400] += 0.5f * clap[i];
                }
            }
            break;
        }
        case Drum::ClosedHat: out = Noise(random, 0.06, kit == 0 ? 0.015 : 0.01, 0.9); break;
        case Drum::OpenHat: out = Noise(random, 0.3, 0.09, 0.9); break;
        case Drum::Pedal: out = Noise(random, 0.05, 0.012, 0.85); break;
        case Drum::Ride: {
            out = Noise(random, 0.8, 0.35, 0.9);
            // These frequencies are not multiples of one another, so their sum rings like metal
            // instead of sounding like one note. Four partials at 0.12 reach at most 0.48 beside
            // the noise.
            const double partials[] = {523.0, 1187.0, 2249.0, 3511.0};
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                double tone = 0.0;
                for (double p : partials) tone += std::sin(2.0 * kPi * p * t);
                out[i] = static_cast<float>(0.35 * out[i] + 0.12 * tone * std::exp(-t / 0.3));
            }
            break;
        }
        case Drum::Rim: {
            out.resize(static_cast<size_t>(0.04 * kRate));
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                out[i] = static_cast<float>((std::sin(2.0 * kPi * 1700.0 * t) + 0.5 * random.Signed()) * std::exp(-t / 0.008));
            }
            break;
        }
    }
    return out;
}

// ---- patterns: hits on a grid of twelve steps per beat (straight and triplet) ----
struct Hit {
    // Dividing by 12 gives the beat within the bar and the remainder the place inside that beat.
    // Twelve divides by both 4 and 3, so a sixteenth is 3 steps, an eighth 6 and a triplet 4.
    int step;  // of 48 per bar of four beats
    Drum drum;
    double gain;
};

// The hits come in the order they are pushed, not sorted by step, and Play draws random numbers in
// that order. A style not named below gives an empty list, which means no drums.
std::vector<Hit> Pattern(const std::string& style, double bpm) {
    std::vector<Hit> hits;
    // Only the "four" style looks at this: above 130 bpm it leaves out the sixteenth hats. Of the
    // steady tempi that concerns 145, 172 and 200, while 124 keeps them.
    const bool fast = bpm > 130.0;
    auto eighths = [&](Drum drum, double onBeat, double offBeat) {
        for (int b = 0; b < 4; ++b) {
            hits.push_back({b * 12, drum, onBeat});
            hits.push_back({b * 12 + 6, drum, offBeat});
        }
    };
    auto sixteenths = [&](Drum drum, double gain) {
        for (int s = 0; s < 16; ++s) hits.push_back({s * 3, drum, s % 2 == 0 ? gain : 0.6 * gain});
    };
    if (style == "four") {
        for (int b = 0; b < 4; ++b) hits.push_back({b * 12, Drum::Kick, 1.0});
        hits.push_back({12, Drum::Snare, 0.7});
        hits.push_back({36, Drum::Snare, 0.7});
        for (int b = 0; b < 4; ++b) hits.push_back({b * 12 + 6, Drum::OpenHat, 0.25});
        if (!fast) sixteenths(Drum::ClosedHat, 0.15);
    } else if (style == "backbeat") {
        hits.push_back({0, Drum::Kick, 1.0});
        hits.push_back({24, Drum::Kick, 0.9});
        hits.push_back({30, Drum::Kick, 0.7});
        hits.push_back({12, Drum::Snare, 0.9});
        hits.push_back({36, Drum::Snare, 0.9});
        eighths(Drum::ClosedHat, 0.3, 0.2);
    } else if (style == "breakbeat") {
        hits.push_back({0, Drum::Kick, 1.0});
        hits.push_back({6, Drum::Kick, 0.8});
        hits.push_back({12, Drum::Snare, 0.9});
        hits.push_back({21, Drum::Snare, 0.3});
        hits.push_back({30, Drum::Kick, 0.9});
        hits.push_back({33, Drum::Kick, 0.6});
        hits.push_back({36, Drum::Snare, 0.9});
        hits.push_back({45, Drum::Snare, 0.35});
        eighths(Drum::ClosedHat, 0.3, 0.25);
    } else if (style == "swing") {
        for (int b = 0; b < 4; ++b) {
            hits.push_back({b * 12, Drum::Ride, 0.45});
            hits.push_back({b * 12, Drum::Kick, 0.35});
        }
        // Step 20 is 8 steps into the second beat, two thirds of the way, which makes the triplet
        // feel; step 44 does the same in the fourth beat.
        hits.push_back({20, Drum::Ride, 0.3});  // the swung note before 3 and 1
        hits.push_back({44, Drum::Ride, 0.3});
        hits.push_back({12, Drum::Pedal, 0.35});
        hits.push_back({36, Drum::Pedal, 0.35});
        hits.push_back({32, Drum::Snare, 0.2});
    } else if (style == "sparse") {
        hits.push_back({0, Drum::Kick, 1.0});
        hits.push_back({12, Drum::Rim, 0.6});
        hits.push_back({24, Drum::Kick, 0.9});
        hits.push_back({36, Drum::Rim, 0.6});
    }
    return hits;
}

// ---- a piece: beats laid out by a tempo function ----
struct Answers {
    // In seconds from the start of the file. Music appends its beats stretch by stretch, so calls
    // must go forward in time to keep the list ascending.
    std::vector<double> beats;
    // Tempo moves linearly from bpmStart at start to bpmEnd at end; a steady stretch has the two
    // equal.
    struct Tempo {
        double start, end, bpmStart, bpmEnd;
    };
    std::vector<Tempo> tempo;
    std::vector<std::pair<double, double>> quiet;  // passages without music
};

// Beat times from start to end with a tempo that goes linearly from bpmStart
// to bpmEnd, and the time of the beat that would follow them.
std::vector<double> BeatTimes(double start, double end, double bpmStart, double bpmEnd, double& next) {
    std::vector<double> times;
    double t = start;
    // The small margin keeps rounding from placing a beat on the end itself, which belongs to what
    // follows.
    while (t < end - 1e-9) {
        times.push_back(t);
        // integrate the tempo over the next beat (small steps)
        double phase = 0.0;
        double u = t;
        const double dt = 0.0005;
        while (phase < 1.0) {
            // The last beat may run past end, so progress is held at 1 and the tempo stays at
            // bpmEnd there instead of going beyond it.
            const double bpm = bpmStart + (bpmEnd - bpmStart) * std::min(1.0, (u - start) / (end - start));
            // The phase counts beats: bpm / 60 is beats per second. A beat ends with the step that
            // brings the phase to 1, so it lasts a whole number of 0.5 ms steps; at 124 bpm that
            // is 968 steps, or 0.484 s.
            phase += bpm / 60.0 * dt;
            u += dt;
        }
        t = u;
    }
    // The time after the last beat lies at or beyond end, by up to about one beat. Callers start
    // the next stretch or passage there, so the last beat keeps its full length.
    next = t;
    return times;
}

// Drums (and, with band, a bass line and chords) on the given beats; the beat
// after the last ends the last bar.
void Play(Track& track, const std::vector<double>& beats, const std::string& style, int kit, bool band, Random& random) {
    // Two beats are the least that give a tempo here and a length for the last beat below.
    if (beats.size() < 2) return;
    // Taken from the first beat only, so a stretch keeps one pattern even when its tempo ramps.
    const double bpm = 60.0 / (beats[1] - beats[0]);
    const std::vector<Hit> hits = Pattern(style, bpm);
    std::vector<std::vector<float>> sounds;
    // The sounds are made once and reused for each hit, indexed by the Drum value. The loop relies
    // on Rim being the last enumerator; a drum added after it would have no entry.
    for (int d = 0; d <= static_cast<int>(Drum::Rim); ++d) sounds.push_back(Sound(static_cast<Drum>(d), kit, random));
    const double roots[] = {55.0, 43.65, 49.0, 41.2};
    for (size_t b = 0; b < beats.size(); ++b) {
        const double length = b + 1 < beats.size() ? beats[b + 1] - beats[b] : beats[b] - beats[b - 1];
        // Bars are counted from the first beat passed in, so each call begins a new bar whatever
        // came before.
        const int beatInBar = static_cast<int>(b % 4);
        for (const Hit& hit : hits) {
            if (hit.step / 12 != beatInBar) continue;
            // Hits stray by up to 4 ms either way while the answers keep the exact beat times, so
            // a hit need not fall exactly on its true beat.
            const double jitter = 0.004 * random.Signed();
            const double when = beats[b] + length * (hit.step % 12) / 12.0 + jitter;
            // A negative time cannot be converted to an unsigned sample position, so such a hit is
            // left out.
            if (when < 0.0) continue;
            const double gain = hit.gain * (0.85 + 0.15 * random.Uniform());
            const double pan = hit.drum == Drum::ClosedHat || hit.drum == Drum::Ride ? 0.3 : 0.0;
            track.Add(static_cast<size_t>(when * kRate), sounds[static_cast<int>(hit.drum)], 0.5 * gain, pan);
        }
        if (!band) continue;
        // The root changes with each bar and the four roots repeat after sixteen beats.
        const double root = roots[(b / 4) % 4];
        // bass: plucked saw on the beat and the eighth after it
        for (int half = 0; half < 2; ++half) {
            const double when = beats[b] + half * length / 2.0;
            const size_t at = static_cast<size_t>(when * kRate);
            // A note fills nine tenths of its half beat, which leaves a short gap before the next
            // one.
            std::vector<float> note(static_cast<size_t>(0.9 * length / 2.0 * kRate));
            double phase = 0.0;
            double low = 0.0;
            for (size_t i = 0; i < note.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                // Here the phase counts cycles, not radians, so its fractional part gives the saw
                // directly. The second note of each beat plays an octave higher.
                phase += root * (half ? 2.0 : 1.0) / kRate;
                const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
                low += 0.08 * (saw - low);
                // The 4 ms rise keeps the note from starting with a click, and the decay gives the
                // plucked shape.
                note[i] = static_cast<float>(low * std::exp(-t / 0.25) * std::min(1.0, t / 0.004));
            }
            track.Add(at, note, 0.35, -0.1);
        }
        // chords: a soft pad over each bar, entering slowly
        if (beatInBar == 0) {
            // The bar is estimated from its first beat, so during a ramp the pad may overlap the
            // next one slightly; a part past the end of the track is dropped by Add.
            const double bar = 4.0 * length;
            std::vector<float> pad(static_cast<size_t>(bar * kRate));
            // Relative to the root these lie two octaves up, then a major third and a fifth above
            // that, slightly detuned, and three octaves up.
            const double ratios[] = {4.0, 5.04, 5.99, 8.0};
            for (size_t i = 0; i < pad.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                double v = 0.0;
                for (double r : ratios) v += std::sin(2.0 * kPi * root * r * t);
                // Fading over 150 ms at both ends means a chord change adds no sharp onset of its
                // own beside the drums.
                const double envelope = std::min(1.0, t / 0.15) * std::min(1.0, (bar - t) / 0.15);
                pad[i] = static_cast<float>(0.25 * v * envelope);
            }
            track.Add(static_cast<size_t>(beats[b] * kRate), pad, 0.25, 0.2);
        }
    }
}

// A speech-like passage: voiced syllables (a buzz through two formants) and
// unvoiced bursts, at an irregular syllable rate, with pauses.
void Speech(Track& track, double start, double end, Random& random) {
    double t = start + 0.2;
    // A syllable lasts at most 0.33 s, so one that starts more than 0.4 s before the end is over
    // before the passage is.
    while (t < end - 0.4) {
        const double length = 0.08 + 0.25 * random.Uniform();
        const double f0 = 110.0 + 80.0 * random.Uniform();
        const double f1 = 300.0 + 500.0 * random.Uniform();
        const double f2 = 900.0 + 1500.0 * random.Uniform();
        const bool voiced = random.Uniform() < 0.8;
        const size_t at = static_cast<size_t>(t * kRate);
        std::vector<float> syllable(static_cast<size_t>(length * kRate));
        double phase = 0.0;
        for (size_t i = 0; i < syllable.size(); ++i) {
            const double u = static_cast<double>(i) / kRate;
            const double envelope = std::sin(kPi * u / length);
            double v;
            if (voiced) {
                phase += f0 * (1.0 + 0.05 * std::sin(2.0 * kPi * 3.0 * u)) / kRate;
                const double p = phase - std::floor(phase);
                // p runs from 0 to 1 in each period of the voice and p / f0 is the time since the
                // period began. Both formants therefore restart with each pulse and die away
                // before the next, which makes the buzz.
                v = std::exp(-p * 8.0) * (std::sin(2.0 * kPi * f1 * p / f0) + 0.5 * std::sin(2.0 * kPi * f2 * p / f0));
            } else {
                v = 0.4 * random.Signed();
            }
            // The squared half sine starts and ends flat at zero, so syllables swell and fade
            // without clicks.
            syllable[i] = static_cast<float>(v * envelope * envelope);
        }
        track.Add(at, syllable, 0.3 * (0.6 + 0.4 * random.Uniform()), 0.0);
        // About one pause in seven is long, 0.3 to 0.8 s, like a break between phrases; the others
        // last 0.02 to 0.14 s. The changing lengths keep a regular beat from arising.
        t += length + (random.Uniform() < 0.15 ? 0.3 + 0.5 * random.Uniform() : 0.02 + 0.12 * random.Uniform());
    }
}

// Three low-pass filters of different speed over the same white noise add up to roughly pink
// noise. Both channels get the same sample, and the range is cut at the end of the track.
void NoisePassage(Track& track, double start, double end, Random& random) {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (size_t i = static_cast<size_t>(start * kRate); i < static_cast<size_t>(end * kRate) && i < track.left.size(); ++i) {
        const double w = random.Signed();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const float pink = static_cast<float>(0.08 * (b0 + b1 + b2 + w * 0.1848));
        track.left[i] += pink;
        track.right[i] += pink;
    }
}

// The demo's click track: noise with a 10 ms burst every 0.5 s, after a part
// of the demo's programme (noise whose level changes every second).
void DemoClicks(Track& track, double programme, Answers& answers) {
    // This track has its own generator with a fixed start value, so it does not depend on a name
    // as the others do.
    uint32_t state = 12345;
    for (size_t n = 0; n < track.left.size(); ++n) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23, less 1, give a value from -1 to just below 1.
        const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        const double t = static_cast<double>(n) / kRate;
        // Before programme the level depends on the whole second, for example about 6350
        // throughout second 1. After it, with programme at 30, the time 30.005 is 5 ms into its
        // half second and gets 20000, while 30.02 gets 1500.
        const double amplitude = t < programme ? 4000.0 + 3000.0 * std::sin(std::floor(t) * 0.9)
                                               : (std::fmod(t - programme, 0.5) < 0.01 ? 20000.0 : 1500.0);
        // Samples are replaced here, not mixed, so anything put on the track earlier would be
        // lost.
        track.left[n] = track.right[n] = static_cast<float>(amplitude * noise / 32768.0);
    }
    const double end = static_cast<double>(track.left.size()) / kRate;
    for (double t = programme; t < end - 1e-9; t += 0.5) answers.beats.push_back(t);
    answers.tempo.push_back({programme, end, 120.0, 120.0});
    answers.quiet.push_back({0.0, programme});
}

// Writes a 44-byte header and then the interleaved samples. Numbers go out in the byte order of
// the machine, and WAV expects little-endian, so this relies on such a host. The byte count must
// fit in 32 bits.
bool WriteWav(const std::string& path, const Track& track) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const uint32_t frames = static_cast<uint32_t>(track.left.size());
    const uint32_t bytes = frames * 4;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, file); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, file); };
    std::fwrite("RIFF", 1, 4, file);
    // The size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's head make 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, file);
    u32(bytes);
    std::vector<int16_t> pcm(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < frames; ++i) {
        // Mixed sounds can add up beyond 1, so values are limited before scaling; without that
        // they would overflow 16 bits.
        pcm[2 * i] = static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, track.left[i])) * 32767.0));
        pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, track.right[i])) * 32767.0));
    }
    std::fwrite(pcm.data(), 2, pcm.size(), file);
    return std::fclose(file) == 0;
}

bool WriteAnswers(const std::string& path, const Answers& answers) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "{\"beats\": [");
    for (size_t i = 0; i < answers.beats.size(); ++i) std::fprintf(file, "%s%.5f", i ? ", " : "", answers.beats[i]);
    std::fprintf(file, "],\n \"tempo\": [");
    for (size_t i = 0; i < answers.tempo.size(); ++i) {
        const Answers::Tempo& t = answers.tempo[i];
        std::fprintf(file, "%s{\"start\": %.5f, \"end\": %.5f, \"bpmStart\": %.4f, \"bpmEnd\": %.4f}", i ? ", " : "", t.start,
                     t.end, t.bpmStart, t.bpmEnd);
    }
    std::fprintf(file, "],\n \"quiet\": [");
    for (size_t i = 0; i < answers.quiet.size(); ++i)
        std::fprintf(file, "%s[%.5f, %.5f]", i ? ", " : "", answers.quiet[i].first, answers.quiet[i].second);
    std::fprintf(file, "]}\n");
    return std::fclose(file) == 0;
}

// Collects the outcome of the whole run in ok, which never returns to true once a file has failed.
// The list is opened and closed by main, not here.
struct Writer {
    std::string folder;
    std::FILE* list;
    bool ok = true;
    void Write(const std::string& name, const std::string& kind, const std::string& label, const Track& track,
               const Answers& answers) {
        // ok stands last so that a file is still attempted after an earlier failure. If the WAV
        // fails, its answers are skipped.
        ok = WriteWav(folder + "/" + name + ".wav", track) && WriteAnswers(folder + "/" + name + ".answers.json", answers) && ok;
        std::fprintf(list, "%s\t%s\t%s\n", name.c_str(), kind.c_str(), label.c_str());
    }
};

// A stretch of music with beats from start to before end, tempo linear from
// bpmStart to bpmEnd; returns the time of the beat that would follow, where
// the stretch ends.
double Music(Track& track, Answers& answers, double start, double end, double bpmStart, double bpmEnd,
             const std::string& style, int kit, bool band, Random& random) {
    double next = end;
    const std::vector<double> beats = BeatTimes(start, end, bpmStart, bpmEnd, next);
    Play(track, beats, style, kit, band, random);
    answers.beats.insert(answers.beats.end(), beats.begin(), beats.end());
    // The section ends at next, not at end, so it joins the following stretch without a gap.
    answers.tempo.push_back({start, next, bpmStart, bpmEnd});
    return next;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_beats_synth OUTDIR\n");
        return 2;
    }
    Writer writer{argv[1], std::fopen((std::string(argv[1]) + "/material.tsv").c_str(), "w")};
    if (!writer.list) {
        std::fprintf(stderr, "vorn_beats_synth: cannot write into %s\n", argv[1]);
        return 1;
    }
    const char* styles[] = {"four", "backbeat", "breakbeat", "swing", "sparse"};
    const double tempi[] = {60.0, 82.0, 100.0, 124.0, 145.0, 172.0, 200.0};
    constexpr double kSteadySeconds = 30.0;
    int index = 0;
    for (const char* style : styles) {
        for (double bpm : tempi) {
            for (int band = 0; band < 2; ++band) {
                // index moves on once per file and the band loop has two rounds, so drums alone
                // always use kit 0 and files with band kit 1.
                const int kit = index++ % 2;
                const std::string name = std::string(style) + "-" + std::to_string(static_cast<int>(bpm)) + (band ? "-band" : "");
                Random random(name);
                Track track(kSteadySeconds);
                Answers answers;
                // music starts after a short lead-in of silence
                Music(track, answers, 0.5, kSteadySeconds - 1.0, bpm, bpm, style, kit, band, random);
                writer.Write(name, "steady", std::string(style) + (band ? "+band" : ""), track, answers);
            }
        }
    }
    for (const char* style : {"backbeat", "four"}) {
        {
            const std::string name = std::string("change-") + style;
            Random random(name);
            Track track(60.0);
            Answers answers;
            // The second tempo begins on the beat that would have followed at 100 bpm, so the
            // change falls on a beat and no odd gap appears.
            const double change = Music(track, answers, 0.5, 30.0, 100.0, 100.0, style, 0, true, random);
            Music(track, answers, change, 59.0, 140.0, 140.0, style, 0, true, random);
            writer.Write(name, "change", style, track, answers);
        }
        {
            const std::string name = std::string("ramp-") + style;
            Random random(name);
            Track track(70.0);
            Answers answers;
            double next = Music(track, answers, 0.5, 10.0, 90.0, 90.0, style, 1, true, random);
            // The ramp starts from the tempo of the stretch before and ends at that of the stretch
            // after, so only its slope changes at the joins.
            next = Music(track, answers, next, 60.0, 90.0, 130.0, style, 1, true, random);
            Music(track, answers, next, 69.0, 130.0, 130.0, style, 1, true, random);
            writer.Write(name, "ramp", style, track, answers);
        }
    }
    for (const char* style : {"backbeat", "breakbeat", "sparse"}) {
        const std::string name = std::string("between-") + style;
        Random random(name);
        Track track(110.0);
        Answers answers;
        // the passages without music begin where the music's next beat would be
        double next = Music(track, answers, 0.5, 20.0, 118.0, 118.0, style, 0, true, random);
        // The three gaps differ on purpose in content: speech here, then silence, then noise.
        // Music resumes at a fixed time after each, with a new tempo and a new bar.
        Speech(track, next, 35.0, random);
        answers.quiet.push_back({next, 35.0});
        next = Music(track, answers, 35.0, 55.0, 96.0, 96.0, style, 1, false, random);
        answers.quiet.push_back({next, 65.0});  // silence
        next = Music(track, answers, 65.0, 85.0, 132.0, 132.0, style, 0, false, random);
        NoisePassage(track, next, 95.0, random);
        answers.quiet.push_back({next, 95.0});
        Music(track, answers, 95.0, 109.0, 150.0, 150.0, style, 1, true, random);
        writer.Write(name, "nomusic", style, track, answers);
    }
    {
        Track track(90.0);
        Answers answers;
        DemoClicks(track, 30.0, answers);
        writer.Write("demo-clicks", "clicks", "demo click track", track, answers);
    }
    std::fclose(writer.list);
    if (!writer.ok) {
        std::fprintf(stderr, "vorn_beats_synth: writing failed\n");
        return 1;
    }
    return 0;
}
