// The finder's video scans over 720 x 576 YV12 pictures from an in-memory
// source, in pictures per second on one core: the video scan (target at
// least 5,000) and the audio-video scan's video pass (target at least 2,000).
#include <benchmark/benchmark.h>

#include <vector>

#include "finder/AudioVideoScan.h"
#include "tests/support/FakeSource.h"
#include "tests/support/PictureBuilder.h"
#include "finder/VideoScan.h"
#include "VornFinder.h"
#include "component/VornList.h"

namespace {

using namespace VornMultiZodivEruverter;
using VornTest::Corner;
using VornTest::YV12Picture;

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 576;
constexpr int kPictures = 3000;

// Two minutes of letterboxed programme with a logo: shots of two seconds in
// three brightnesses, each shot cycling through noisy variants of its picture
// ten pictures at a time.
VornTest::VideoBuilder Programme() {
    std::vector<std::vector<YV12Picture>> variants(3);
    for (int level = 0; level < 3; ++level) {
        const YV12Picture base =
            YV12Picture(kWidth, kHeight, static_cast<uint8_t>(70 + 40 * level)).Letterbox(72).Logo(Corner::TopRight, 40);
        for (uint32_t v = 0; v < 5; ++v) variants[level].push_back(YV12Picture(base).Noise(8, 10 * level + v));
    }
    VornTest::VideoBuilder video(kWidth, kHeight);
    for (int shot = 0; shot * 50 < kPictures; ++shot) {
        for (const YV12Picture& picture : variants[shot % 3]) video.Steady(picture, 10);
    }
    return video;
}

template <class Scan>
void RunScan(benchmark::State& state, Scan scan) {
    const VornTest::VideoBuilder video = Programme();
    VornTest::FakeSource source;
    video.AddTo(source);
    for (auto _ : state) {
        IZulError* error = scan(source, video.DurationHns());
        if (error) {
            state.SkipWithError("scan failed");
            error->Release();
            break;
        }
    }
    state.counters["pictures_per_s"] = benchmark::Counter(
        static_cast<double>(video.PictureCount()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VideoScan720x576(benchmark::State& state) {
    CVornList* list = new CVornList(sizeof(RawVideoRecord));
    RunScan(state, [list](VornTest::FakeSource& source, int64_t duration) {
        return VideoScan(&source, 0, duration, list, nullptr);
    });
    list->Release();
}
BENCHMARK(BM_VideoScan720x576)->Unit(benchmark::kMillisecond)->UseRealTime();

// Without audio samples the audio pass costs nothing, so the time is the
// video pass: scene detection, accumulation and a bounding box per scene.
void BM_AudioVideoScanVideoPass720x576(benchmark::State& state) {
    CVornList* list = new CVornList(sizeof(RawAudioRecord));
    VornTest::FakeSource audio;
    audio.SetAudioFormat(2, 48000);
    RunScan(state, [list, &audio](VornTest::FakeSource& video, int64_t duration) {
        return AudioVideoScan(0, duration + 1, &audio, &video, list, nullptr);
    });
    state.counters["scene_records"] = list->GetCount();
    list->Release();
}
BENCHMARK(BM_AudioVideoScanVideoPass720x576)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
