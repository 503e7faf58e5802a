#include "detectors/SceneDetector.h"

#include <cmath>
#include <memory>
#include <new>

#include "platform/Trace.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

// A change of more than this many pictures cuts again where the continuity
// falls back.
constexpr int64_t kMaxPicturesOfAShortChange = 3;
// Farther than any two colours: no remembered scene matched yet.
constexpr double kNoColourMatch = 10000000000.0;
// Segment values are whole identifiers; this bias truncates them safely.
constexpr double kIdentifierBias = 0.25;

double ColorDistance(const FrameColor& a, const FrameColor& b) {
    const double dy = a.y - b.y;
    const double dv = a.v - b.v;
    const double du = a.u - b.u;
    return std::sqrt(dy * dy + dv * dv + du * du);
}

// Where the frame continuity course cuts: where it rises above the
// sensitivity, and where it falls back after a long change.
class CCutRule {
public:
    explicit CCutRule(double sensitivity) : m_sensitivity(sensitivity) {}

    // Whether picture i, of the given continuity, starts a scene.
    bool IsCut(int32_t i, double continuity) {
        bool cut = false;
        if (i == 0) {
            m_above = true;
        } else if (continuity > m_sensitivity) {
            cut = !m_above;
            m_above = true;
        } else {
            if (m_above && m_scenePictures > kMaxPicturesOfAShortChange) {
                VornPlatform::Trace("counter : %d \n", static_cast<int32_t>(m_scenePictures));
                cut = true;
            }
            m_above = false;
        }
        if (cut) m_scenePictures = 0;
        ++m_scenePictures;
        return cut;
    }

private:
    double m_sensitivity;
    int64_t m_scenePictures = 0;
    bool m_above = false;
};

// The last picture and identifier of each remembered scene, h of them.
class CSceneHistory {
public:
    bool Allocate(int32_t length) {
        m_length = length;
        m_entries.reset(new (std::nothrow) Entry[static_cast<size_t>(length)]());
        return m_entries != nullptr;
    }

    int32_t CurrentIdentifier() const { return m_entries[m_current].identifier; }

    // Ends the current scene at picture first - 1; the scene from `first`
    // on takes the identifier of the remembered scene whose last picture is
    // nearest in colour within the sensitivity, or a new one.
    void StartScene(IVornPropertyBag* bag, int32_t first, double sensitivity) {
        m_entries[m_current].lastSample = first - 1;
        FrameColor color;
        ReadRecord(bag, first, &color);
        double distance = kNoColourMatch;
        const int32_t nearest = NearestScene(bag, color, &distance);
        if (nearest >= 0 && distance <= sensitivity) {
            m_current = nearest;
        } else {
            m_current = m_nextIdentifier % m_length;
            m_entries[m_current].identifier = m_nextIdentifier;
            ++m_nextIdentifier;
        }
    }

private:
    struct Entry {
        int32_t lastSample;  // index of the scene's last picture
        int32_t identifier;
    };

    int32_t NearestScene(IVornPropertyBag* bag, const FrameColor& color, double* bestDistance) const {
        const int32_t known = m_nextIdentifier < m_length ? m_nextIdentifier : m_length;
        int32_t best = -1;
        for (int32_t j = 0; j < known; ++j) {
            FrameColor last;
            ReadRecord(bag, m_entries[j].lastSample, &last);
            const double distance = ColorDistance(color, last);
            if (distance < *bestDistance) {
                *bestDistance = distance;
                best = j;
            }
        }
        return best;
    }

    std::unique_ptr<Entry[]> m_entries;
    int32_t m_length = 0;
    int32_t m_current = 0;
    int32_t m_nextIdentifier = 1;
};

void TraceSettings(uint32_t flags, bool combine, double sensitivity) {
    VornPlatform::Trace("use color : %d \n", static_cast<int>(flags & kSceneUseColor));
    VornPlatform::Trace("combine segments : %d \n", combine ? 1 : 0);
    VornPlatform::Trace("sensitivity : %.1f \n", sensitivity);
}

// One segment per scene of the n pictures into `target`, valued by the
// scene's identifier; indexed.
void CutScenes(IVornPropertyBag* bag, int32_t n, double sensitivity, CSceneHistory& history, CDataList& target) {
    CCutRule rule(sensitivity);
    DetectedSegment segment = {0, 0, 0.0};
    for (int32_t i = 0; i < n; ++i) {
        FrameContinuity continuity;
        VideoSampleTime time;
        ReadRecord(bag, i, &continuity);
        ReadRecord(bag, i, &time);
        if (rule.IsCut(i, continuity.continuity)) {
            segment.value = history.CurrentIdentifier();
            history.StartScene(bag, i, sensitivity);
            target.Append(&segment, sizeof segment);
            segment.start = time.start;
        }
        segment.stop = time.stop;
    }
    segment.value = history.CurrentIdentifier();
    target.Append(&segment, sizeof segment);
    target.BuildIndex();
}

// Each run of scenes whose identifiers do not rise above the run's first
// becomes one segment of that identifier, ending where the next run starts.
template <class AppendSegment>
void CombineReturningScenes(const CDataList& scenes, AppendSegment append) {
    DetectedSegment combined = {0, 0, 0.0};
    int32_t group = -1;
    for (int32_t i = 0; i < scenes.GetCount(); ++i) {
        DetectedSegment scene;
        if (!scenes.GetAt(i, &scene, sizeof scene)) continue;
        const int32_t identifier = static_cast<int32_t>(scene.value + kIdentifierBias);
        if (identifier > group) {
            combined.stop = scene.start;
            if (group >= 0) append(combined);
            combined = scene;
            group = identifier;
        } else {
            combined.stop = scene.stop;
        }
    }
    append(combined);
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
    const bool combine = (flags & kSceneCombineSegments) != 0;
    TraceSettings(flags, combine, sensitivity);

    CSceneHistory history;
    if (!history.Allocate(HistoryLength(haveRecord, recorded.count, n))) return VornCom::kEOutOfMemory;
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
    CutScenes(m_bag, n, sensitivity, history, combine ? *scenes : m_segments);
    if (combine) {
        VornPlatform::Trace("Combine segments **** \n");
        m_segments.Clear();
        CombineReturningScenes(*scenes, [this](const DetectedSegment& segment) { Append(segment); });
        m_segments.BuildIndex();
    }
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
