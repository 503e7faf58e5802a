// A content analyzer made as the factory makes it, and small recordings to
// push through it.
#ifndef VORN_TESTS_SUPPORT_ANALYZER_H
#define VORN_TESTS_SUPPORT_ANALYZER_H

#include <vector>

#include "analyzer/ContentAnalyzer.h"
#include "tests/support/AnalyzerBag.h"
#include "tests/support/AnalyzerFeed.h"
#include "tests/support/SegmentReader.h"

namespace VornTest {

using namespace VornMultiZodivEruverter;
using namespace VornPropertyBag;

// Holds one reference; Initialize has run.
class Analyzer {
public:
    Analyzer() : m_analyzer(new CVornContentAnalyzer()) {
        m_analyzer->AddRef();
        m_analyzer->Initialize();
    }
    ~Analyzer() { m_analyzer->Release(); }
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    CVornContentAnalyzer* operator->() const { return m_analyzer; }
    CVornContentAnalyzer* Get() const { return m_analyzer; }
    CPropertyBag& Bag() const { return m_analyzer->Bag(); }

    template <class T>
    std::vector<T> List() const {
        return ListOf<T>(Bag());
    }
    template <class T>
    int32_t Count() const {
        return Bag().GetValueCount(T::kTypeId);
    }
    template <class T>
    PropertyState State() const {
        return Bag().GetPropertyState(T::kTypeId);
    }

    // The segments of a new detector of `iid` after Detect(its default, flags).
    std::vector<DetectedSegment> Detect(const VornCom::IID& iid, uint32_t flags) const {
        std::vector<DetectedSegment> segments;
        ISegmentDetector* detector = nullptr;
        if (m_analyzer->QueryInterface(iid, reinterpret_cast<void**>(&detector)) != VornCom::kSOk) return segments;
        if (detector->Detect(detector->GetDefaultParameter(), flags) == VornCom::kSOk) segments = ReadSegments(detector);
        detector->Release();
        return segments;
    }

private:
    CVornContentAnalyzer* m_analyzer;
};

inline bool SameSegments(const std::vector<DetectedSegment>& a, const std::vector<DetectedSegment>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].start != b[i].start || a[i].stop != b[i].stop || a[i].value != b[i].value) return false;
    }
    return true;
}

// 64 x 48 pictures and 8 kHz mono: `seconds` of alternating shots of two
// lumas (cut every 2 s) over loud noise, with a one-second black, silent
// pause in the middle.
inline AnalyzerFeed SmallRecording(int seconds, uint8_t lumaA, uint8_t lumaB, uint32_t seed = 1) {
    AnalyzerFeed feed(64, 48, 1, 8000);
    const int half = seconds / 2;
    for (int s = 0; s < seconds; s += 2) {
        if (s == half) {
            feed.Shot(YV12Picture(64, 48, kBlack), 25);
            feed.Shot(YV12Picture(64, 48, lumaA), 25);
            feed.Audio().Silence(1.0).Noise(1.0, 6000, seed + static_cast<uint32_t>(s));
            continue;
        }
        feed.Shot(YV12Picture(64, 48, (s / 2) % 2 ? lumaB : lumaA), 50);
        feed.Audio().Noise(2.0, 6000, seed + static_cast<uint32_t>(s));
    }
    return feed;
}

}  // namespace VornTest

#endif
