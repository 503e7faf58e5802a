// The content analyzer's bag of seventeen properties, made by the analyzer's
// own registration (analyzer/AnalyzerProperties.h), with helpers to set
// values, fill and close lists and read them back. For the unit tests of the
// features, the sample analyzers and the detectors.
#ifndef VORN_TESTS_SUPPORT_ANALYZERBAG_H
#define VORN_TESTS_SUPPORT_ANALYZERBAG_H

#include <cstring>
#include <initializer_list>
#include <vector>

#include "analyzer/AnalyzerProperties.h"
#include "platform/Clock.h"
#include "properties/PropertyBag.h"
#include "properties/PropertyData.h"

namespace VornTest {

using namespace VornPropertyBag;

// A counter of 1000 counts per second that moves on by 250 counts at every
// read: every timed computation takes 0.250 seconds.
inline int64_t g_quarterSecondCount = 0;
inline const VornPlatform::ClockSource kQuarterSecondClock = {
    [](int64_t* frequency) {
        *frequency = 1000;
        return true;
    },
    [](int64_t* count) {
        g_quarterSecondCount += 250;
        *count = g_quarterSecondCount;
        return true;
    },
    []() -> uint32_t { return 0; },
};

// Every record of type T in `bag`, in order; records that cannot be read are left out.
template <class T>
std::vector<T> ListOf(IVornPropertyBag& bag) {
    std::vector<T> records;
    for (int32_t i = 0; i < bag.GetValueCount(T::kTypeId); ++i) {
        CPropertyData<T> data;
        if (bag.GetValue(&data, i)) records.push_back(data.value);
    }
    return records;
}

class AnalyzerBag : public CPropertyBag {
public:
    explicit AnalyzerBag(const VornPlatform::ClockSource& clock = VornPlatform::SystemClock())
        : derived(VornMultiZodivEruverter::AddAnalyzerProperties(*this, clock)) {}

    template <class T>
    bool Set(const T& value) {
        CPropertyData<T> data(value);
        return SetValue(&data);
    }
    template <class T>
    bool Add(const T& value) {
        CPropertyData<T> data(value);
        return AddListValue(&data);
    }
    template <class T>
    void Finish() {
        FinishList(T::kTypeId);
    }
    // Closes every list and updates, as the analyzer's end of analysis does.
    void Finish() {
        for (int32_t i = 0; i < GetPropertyCount(); ++i) {
            GUID type;
            FinishList(*GetPropertyId(&type, i));
        }
        Update(true);
    }
    template <class T>
    std::vector<T> List() {
        return ListOf<T>(*this);
    }
    template <class T>
    int32_t Count() {
        return GetValueCount(T::kTypeId);
    }
    template <class T>
    T Value(int32_t index) {
        CPropertyData<T> data;
        GetValue(&data, index);
        return data.value;
    }
    // Record types without a typed data object.
    template <class T>
    T Record(int32_t index) {
        T record = {};
        CGeneralPropertyData data(T::kTypeId, sizeof record, &record);
        GetValue(&data, index);
        return record;
    }

    // Frame colours of these Y means.
    void AddLuminances(std::initializer_list<float> values) {
        for (float y : values) {
            CPropertyData<FrameColor> color;
            color.value.y = y;
            AddListValue(&color);
        }
    }
    // Minimum levels one tenth of a second apart, the first at 0.1 s.
    void AddLevels(std::initializer_list<float> levels) {
        int64_t time = 0;
        for (float level : levels) {
            CPropertyData<MinAudioLevel> record;
            record.value.time = time += 1000000;
            record.value.level = level;
            AddListValue(&record);
        }
    }

    void SetAudioFormat(uint16_t channels, uint32_t rate) {
        NativeAudioInfo format;
        std::memset(&format, 0, sizeof format);
        format.formatTag = 1;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.bitsPerSample = 16;
        Set(format);
    }
    void SetWindow(int64_t duration) { Set(AudioWindowDuration{duration}); }
    void SetVideoFormat(int32_t width, int32_t height, int64_t timePerFrame = 400000) {
        NativeVideoInfo format;
        std::memset(&format, 0, sizeof format);
        format.avgTimePerFrame = timePerFrame;
        format.bmiHeader.size = 40;
        format.bmiHeader.width = width;
        format.bmiHeader.height = height;
        format.bmiHeader.compression = 0x32315659;
        Set(format);
    }

    VornMultiZodivEruverter::DerivedProperties derived;
};

// The bag the feature tests read: timed computations take 0.250 s each.
class QuarterSecondBag : public AnalyzerBag {
public:
    QuarterSecondBag() : AnalyzerBag(kQuarterSecondClock) {}
};

}  // namespace VornTest

#endif
