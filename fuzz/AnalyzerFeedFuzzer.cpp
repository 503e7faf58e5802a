// The content analyzer driven as a host might: formats checked and set,
// Begin, samples, End in any order, FinishAnalysis, the detectors and a
// state round trip, each step chosen by the input.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "analyzer/ContentAnalyzer.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Quiet.h"

using namespace VornMultiZodivEruverter;

namespace {

// Caps the work of one input: the loop in LLVMFuzzerTestOneInput ends after 64 steps or when the
// input is used up, whichever comes first.
constexpr int kMaxSteps = 64;
// Bounds only the free sample sizes, taken modulo 4096 and so 0 to 4095; a sample sized from the
// picture format can be larger.
constexpr size_t kMaxSampleBytes = 1 << 12;

// Mostly small sizes that analyse quickly, sometimes one at or beyond the bounds.
int32_t PictureSide(uint8_t choice) {
    // The choices 248 to 255 index these eight values in order. The rest give 1 to 96: 247 becomes
    // 1 + 247 % 96 = 56.
    static const int32_t kEdges[] = {0, -1, -48, 16384, 16385, 46340, INT32_MAX, INT32_MIN};
    if (choice >= 248) return kEdges[choice - 248];
    return 1 + choice % 96;
}

uint32_t SampleRate(uint8_t choice) {
    // The modulo follows the table's length, so a rate can be added without touching the index. A
    // choice of 7 or 21 gives the rate 0.
    static const uint32_t kRates[] = {8000, 11025, 16000, 22050, 44100, 48000, 96000, 0,
                                      1,    9,     10,    768000, 768001, 4294967295u};
    return kRates[choice % (sizeof kRates / sizeof kRates[0])];
}

uint16_t Channels(uint8_t choice) {
    // The top four choices pick these counts; the others give 0 to 8, so zero channels come up
    // too.
    static const uint16_t kEdges[] = {64, 65, 255, 65535};
    if (choice >= 252) return kEdges[choice - 252];
    return choice % 9;
}

// Runs one detector and reads back each segment it reports. The three values are taken before
// anything can fail, so the input moves on by the same amount whether or not the detector is
// available.
void Detect(IVornContentAnalyzer* analyzer, VornFuzz::Input& input) {
    const VornCom::IID* const kinds[] = {&IID_IBlackSceneDetector, &IID_ISceneDetector, &IID_IContentDetector};
    const uint8_t kind = input.Take<uint8_t>() % 3;
    const uint32_t flags = input.Take<uint32_t>();
    // Scales the default parameter by 0 to about 3.98; a byte of 64 leaves it as it is.
    const double scale = input.Take<uint8_t>() / 64.0;
    ISegmentDetector* detector = nullptr;
    if (analyzer->QueryInterface(*kinds[kind], reinterpret_cast<void**>(&detector)) != VornCom::kSOk) return;
    if (detector->Detect(detector->GetDefaultParameter() * scale, flags) == VornCom::kSOk) {
        DetectedSegment segment{};
        for (int32_t i = 0; i < detector->GetSegmentCount(); ++i) detector->GetSegment(i, &segment);
    }
    // Gives back the reference QueryInterface handed out, also when Detect fails.
    detector->Release();
}

}  // namespace

// libFuzzer calls this once before the first input, so the sinks are replaced before an analyzer
// exists.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VornFuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VornFuzz::Input input(data, size);
    const std::string state = VornFuzz::ScratchPath("feed", ".state");
    // The reference taken here lasts for the whole input and is given back after the loop.
    auto* analyzer = new CVornContentAnalyzer();
    analyzer->AddRef();
    // An odd first byte skips Initialize, so the steps below also meet an analyzer that has not
    // been set up, until a step of 0 does it.
    if (!(input.Take<uint8_t>() & 1)) analyzer->Initialize();

    // Byte size of a picture in the format last passed to SetVideoFormat; 0 stands for none, or
    // for one too large to build samples for.
    int64_t pictureBytes = 0;
    int64_t videoTime = 0;
    int64_t audioTime = 0;
    std::vector<uint8_t> sample;
    for (int step = 0; step < kMaxSteps && !input.Empty(); ++step) {
        switch (input.Take<uint8_t>() % 12) {
            case 0:
                analyzer->Initialize();
                break;
            case 1: {
                VornCom::VIDEOINFOHEADER2 format{};
                format.bmiHeader.width = PictureSide(input.Take<uint8_t>());
                format.bmiHeader.height = PictureSide(input.Take<uint8_t>());
                format.bmiHeader.compression = input.Take<uint8_t>() < 240 ? VornCom::kFourccYV12 : 0x32595559;
                format.avgTimePerFrame = input.Take<uint8_t>() < 250 ? 400000 : input.Take<int64_t>();
                // The second byte is taken only when the check refuses the format. About half of
                // the refused formats are set all the same, so the setter is tried without a
                // passed check.
                if (analyzer->CheckVideoFormat(&format) == VornCom::kSOk || input.Take<uint8_t>() >= 128) {
                    analyzer->SetVideoFormat(&format);
                    const int64_t w = format.bmiHeader.width;
                    const int64_t h = format.bmiHeader.height;
                    // The sides are widened to 64 bits first, so 46340 by 46340 cannot overflow
                    // before the limit of 1 << 20 pixels is tested. YV12 takes 12 bits a pixel: 96
                    // by 96 gives 13824 bytes.
                    pictureBytes = w > 0 && h > 0 && w * h <= (1 << 20) ? w * h * 3 / 2 : 0;
                }
                break;
            }
            case 2: {
                VornCom::WAVEFORMATEX format{};
                format.formatTag = input.Take<uint8_t>() < 240 ? 1 : 0xFFFE;
                format.channels = Channels(input.Take<uint8_t>());
                format.samplesPerSec = SampleRate(input.Take<uint8_t>());
                format.bitsPerSample = input.Take<uint8_t>() < 250 ? 16 : 8;
                // Two bytes a channel whatever bitsPerSample says, cut to 16 bits: 65535 channels
                // leave 65534.
                format.blockAlign = static_cast<uint16_t>(format.channels * 2);
                if (analyzer->CheckAudioFormat(&format) == VornCom::kSOk || input.Take<uint8_t>() >= 128) {
                    analyzer->SetAudioFormat(&format);
                }
                break;
            }
            case 3:
                analyzer->BeginVideo();
                break;
            case 4:
                analyzer->BeginAudio();
                break;
            case 5: {
                const bool isVideo = input.Take<uint8_t>() & 1;
                // With a usable picture format, 7 of 8 choices give exactly one picture; the
                // remaining sizes are arbitrary, 0 included.
                size_t length = isVideo && pictureBytes > 0 && input.Take<uint8_t>() < 224
                                    ? static_cast<size_t>(pictureBytes)
                                    : input.Take<uint16_t>() % kMaxSampleBytes;
                // Fills the sample with one value from 16 to 235, so a few input bytes are enough
                // for a whole picture.
                sample.assign(length, static_cast<uint8_t>(16 + input.Take<uint8_t>() % 220));
                size_t pattern = 64;
                const uint8_t* bytes = input.TakeBytes(&pattern);
                // Every 97th byte then comes from a pattern of at most 64 input bytes. TakeBytes
                // shrinks `pattern` to what is left, and the test for 0 prevents a modulo by zero.
                for (size_t i = 0; pattern > 0 && i < length; i += 97) sample[i] = bytes[i % pattern];
                int64_t& time = isVideo ? videoTime : audioTime;
                const int32_t stepHns = input.Take<uint8_t>() < 250 ? 400000 : input.Take<int32_t>();
                const int64_t start = time;
                // Each sample starts where the previous one of its stream ended. A negative step
                // puts the end before the start, and a step that would pass INT64_MAX leaves the
                // time unchanged.
                time = stepHns >= 0 ? (time > INT64_MAX - stepHns ? time : time + stepHns) : time + stepHns;
                const int32_t count = static_cast<int32_t>(length);
                if (isVideo) {
                    analyzer->AddVideoSample(sample.data(), count, start, time);
                } else {
                    analyzer->AddAudioSample(sample.data(), count, start, time);
                }
                break;
            }
            case 6:
                analyzer->EndVideo();
                break;
            case 7:
                analyzer->EndAudio();
                break;
            case 8:
                analyzer->FinishAnalysis();
                break;
            case 9:
                Detect(analyzer, input);
                break;
            case 10:
                // The state is loaded into a second analyzer, so the one under test keeps its own
                // state for the steps that follow.
                if (analyzer->SaveState(VornFuzz::Wide(state).c_str()) == VornCom::kSOk) {
                    auto* loaded = new CVornContentAnalyzer();
                    loaded->AddRef();
                    loaded->Initialize();
                    if (loaded->LoadState(VornFuzz::Wide(state).c_str()) == VornCom::kSOk) Detect(loaded, input);
                    loaded->Release();
                }
                break;
            default:
                analyzer->NeedsAudio();
                analyzer->NeedsVideo();
                break;
        }
    }
    analyzer->Release();
    std::remove(state.c_str());
    return 0;
}
