#include "detectors/SceneDetector.h"

#include <cmath>
#include <memory>
#include <new>

#include "platform/Trace.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

struct HistoryEntry {
    int32_t lastSample;  // index of the scene's last picture
    int32_t identifier;
};

double ColorDistance(const FrameColor& a, const FrameColor& b) {
    const double dy = a.y - b.y;
    const double dv = a.v - b.v;
    const double du = a.u - b.u;
    return std::sqrt(dy * dy + dv * dv + du * du);
}

}  // namespace

int32_t CSceneDetector::HistoryLength(bool haveRecord, int32_t recorded, int32_t n) {
    int32_t length = haveRecord && recorded > 0 ? recorded : 1;
    // With n pictures there are at most n scenes to remember.
    const int32_t limit = n > 1 ? n : 1;
    return length < limit ? length : limit;
}

HResult CSceneDetector::Detect(double sensitivity, uint32_t flags) {
    if (!m_bag) return VornCom::kEUnexpected;
    SceneHistoryLength recorded;
    const bool haveRecord = ReadRecord(m_bag, 0, &recorded);
    const int32_t n = m_bag->GetValueCount(VideoSampleTime::kTypeId);
    const int32_t m = m_bag->GetValueCount(FrameContinuity::kTypeId);
    const int32_t h = HistoryLength(haveRecord, recorded.count, n);
    const bool combine = (flags & kSceneCombineSegments) != 0;
    VornPlatform::Trace("use color : %d \n", static_cast<int>(flags & kSceneUseColor));
    VornPlatform::Trace("combine segments : %d \n", combine ? 1 : 0);
    VornPlatform::Trace("sensitivity : %.1f \n", sensitivity);

    std::unique_ptr<HistoryEntry[]> history(new (std::nothrow) HistoryEntry[static_cast<size_t>(h)]());
    if (!history) return VornCom::kEOutOfMemory;
    if (n != m) {
        VornPlatform::Trace("*** unexpected %d / %d \n", n, m);
        return VornCom::kEUnexpected;
    }
    std::unique_ptr<CDataList> scenes;
    if (combine) {
        scenes.reset(new (std::nothrow) CDataList(sizeof(DetectedSegment)));
        if (!scenes) return VornCom::kEOutOfMemory;
    }

    m_segments.Clear();
    CDataList& target = combine ? *scenes : m_segments;
    int32_t current = 0;
    int32_t nextIdentifier = 1;
    DetectedSegment segment = {0, 0, 0.0};
    int64_t counter = 0;
    bool above = false;
    for (int32_t i = 0; i < n; ++i) {
        FrameContinuity continuity;
        VideoSampleTime time;
        ReadRecord(m_bag, i, &continuity);
        ReadRecord(m_bag, i, &time);

        bool cut = false;
        if (i == 0) {
            above = true;
        } else if (continuity.continuity > sensitivity) {
            cut = !above;
            above = true;
        } else {
            if (above && counter > 3) {
                VornPlatform::Trace("counter : %d \n", static_cast<int32_t>(counter));
                cut = true;
            }
            above = false;
        }

        if (cut) {
            history[current].lastSample = i - 1;
            segment.value = history[current].identifier;
            FrameColor color;
            ReadRecord(m_bag, i, &color);
            const int32_t known = nextIdentifier < h ? nextIdentifier : h;
            int32_t best = -1;
            double bestDistance = 10000000000.0;
            for (int32_t j = 0; j < known; ++j) {
                FrameColor last;
                ReadRecord(m_bag, history[j].lastSample, &last);
                const double distance = ColorDistance(color, last);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = j;
                }
            }
            if (best >= 0 && bestDistance <= sensitivity) {
                current = best;
            } else {
                current = nextIdentifier % h;
                history[current].identifier = nextIdentifier;
                ++nextIdentifier;
            }
            target.Append(&segment, sizeof segment);
            segment.start = time.start;
            counter = 0;
        }
        ++counter;
        segment.stop = time.stop;
    }
    segment.value = history[current].identifier;
    target.Append(&segment, sizeof segment);
    target.BuildIndex();

    if (combine) {
        VornPlatform::Trace("Combine segments **** \n");
        m_segments.Clear();
        DetectedSegment combined = {0, 0, 0.0};
        int32_t group = -1;
        for (int32_t i = 0; i < scenes->GetCount(); ++i) {
            DetectedSegment scene;
            if (!scenes->GetAt(i, &scene, sizeof scene)) continue;
            const int32_t identifier = static_cast<int32_t>(scene.value + 0.25);
            if (identifier > group) {
                combined.stop = scene.start;
                if (group >= 0) Append(combined);
                combined = scene;
                group = identifier;
            } else {
                combined.stop = scene.stop;
            }
        }
        Append(combined);
        m_segments.BuildIndex();
    }
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
