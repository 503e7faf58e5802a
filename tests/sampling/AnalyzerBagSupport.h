// A bag of the content analyzer's seventeen properties for the tests of the
// sample analyzers and the detectors, with helpers to set values and read lists.
#ifndef VORN_TESTS_ANALYZERBAGSUPPORT_H
#define VORN_TESTS_ANALYZERBAGSUPPORT_H

#include <cstring>
#include <vector>

#include "analyzer/AnalyzerProperties.h"
#include "properties/PropertyBag.h"
#include "properties/PropertyData.h"

namespace VornTest {

using namespace VornPropertyBag;

class AnalyzerBag {
public:
    // Relies on declaration order: bag is declared before derived, so it is already constructed
    // when AddAnalyzerProperties receives it. Swapping the two members would pass an unconstructed
    // bag.
    AnalyzerBag() : derived(VornMultiZodivEruverter::AddAnalyzerProperties(bag)) {}

    // Wraps the value in a temporary data object that carries T's identifier. The result is the
    // bag's own answer; the format and window helpers below drop it, so a test that needs it calls
    // Set directly.
    template <class T>
    bool Set(const T& value) {
        CPropertyData<T> data(value);
        return bag.SetValue(&data);
    }
    template <class T>
    bool Add(const T& value) {
        CPropertyData<T> data(value);
        return bag.AddListValue(&data);
    }
    template <class T>
    void Finish() {
        bag.FinishList(T::kTypeId);
    }
    // Collects the records in index order. An index the bag fails to read is skipped, so the
    // result can be shorter than Count.
    template <class T>
    std::vector<T> List() {
        std::vector<T> records;
        for (int32_t i = 0; i < bag.GetValueCount(T::kTypeId); ++i) {
            CPropertyData<T> data;
            if (bag.GetValue(&data, i)) records.push_back(data.value);
        }
        return records;
    }
    template <class T>
    int32_t Count() {
        return bag.GetValueCount(T::kTypeId);
    }

    void SetAudioFormat(uint16_t channels, uint32_t rate) {
        NativeAudioInfo format;
        // Clears the fields not set below as well, so the stored record does not depend on what
        // the stack held.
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

    CPropertyBag bag;
    VornMultiZodivEruverter::DerivedProperties derived;
};

}  // namespace VornTest

#endif
