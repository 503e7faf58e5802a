// A bag holding the seventeen feature properties in the content analyzer's
// order, and helpers that fill its lists.
#ifndef VORN_TESTS_FEATUREBAG_H
#define VORN_TESTS_FEATUREBAG_H

#include <initializer_list>

#include "features/AudioData.h"
#include "features/AudioLevelDensity.h"
#include "features/AudioSeparator.h"
#include "features/AudioWindowDuration.h"
#include "features/AvgLuminanceDistribution.h"
#include "features/MinAudioLevel.h"
#include "platform/Clock.h"
#include "features/FrameContinuity.h"
#include "features/FrameDerivatives.h"
#include "features/NativeAudioInfo.h"
#include "features/NativeVideoInfo.h"
#include "properties/PropertyBag.h"
#include "features/BackwardVideoContinuity.h"
#include "features/ForwardVideoContinuity.h"
#include "features/FrameColor.h"
#include "features/SceneHistoryLength.h"
#include "features/SmoothedVideoContinuity.h"
#include "features/VideoSampleTime.h"

namespace VornPropertyBag {
namespace Fixtures {

// A counter of 1000 counts per second that moves on by 250 counts at every
// read: every timed computation takes 0.250 seconds.
inline int64_t g_quarterSecondCount = 0;
// The captureless lambdas convert to plain function pointers. Both counter functions report
// success, and the third function stays at 0.
inline const VornPlatform::ClockSource kQuarterSecondClock = {
    [](int64_t* frequency) {
        *frequency = 1000;
        return true;
    },
    [](int64_t* count) {
        // Only the difference between two reads counts, so the shared counter needs no reset
        // between bags: 250 / 1000 gives 0.250 seconds. A timed computation that read the clock a
        // third time would show 0.500.
        g_quarterSecondCount += 250;
        *count = g_quarterSecondCount;
        return true;
    },
    []() -> uint32_t { return 0; },
};

class CFeatureBag : public CPropertyBag {
public:
    CFeatureBag() {
        // The order of these calls is the order in which properties are found by index. Each
        // object goes straight to the bag through Add, and this class keeps no pointer to it.
        Add(new CNativeVideoInfo);
        Add(new CNativeAudioInfo);
        Add(new CAudioWindowDuration);
        Add(new CSceneHistoryLength);
        Add(new CVideoSampleTime);
        Add(new CFrameColor);
        Add(new CMinAudioLevel);
        Add(new CAudioData);
        Add(new CBackwardVideoContinuity);
        Add(new CForwardVideoContinuity);
        // Only the two properties given this clock are timed with it.
        Add(new CFrameContinuity(kQuarterSecondClock));
        Add(new CAvgLuminanceDistribution(kQuarterSecondClock));
        Add(new CFrameDerivatives);
        Add(new CAudioLevelDensity);
        Add(new CAudioSeparator);
        Add(new CSmoothedBackwardVideoContinuity);
        Add(new CSmoothedForwardVideoContinuity);
    }

    // Sets only the y field of each color. The values are appended without an update, so derived
    // properties wait for Finish.
    void AddLuminances(std::initializer_list<float> values) {
        for (float y : values) {
            CPropertyData<FrameColor> color;
            color.value.y = y;
            AddListValue(&color);
        }
    }
    void AddLevels(std::initializer_list<float> levels) {
        int64_t time = 0;
        for (float level : levels) {
            CPropertyData<MinAudioLevel> record;
            // The time is advanced before it is stored, so the first record lies at 1000000, or
            // 0.1 seconds in 100 ns units. Each call starts again from 0.
            record.value.time = time += 1000000;
            record.value.level = level;
            AddListValue(&record);
        }
    }
    // Closes every list and updates, as the analyzer's end of analysis does.
    void Finish() {
        // Goes through the properties by index, so FinishList is also called for those that are
        // not lists. The single Update follows once the loop has closed them all.
        for (int32_t i = 0; i < GetPropertyCount(); ++i) {
            GUID type;
            FinishList(*GetPropertyId(&type, i));
        }
        Update(true);
    }

    template <class T>
    T Value(int32_t index) {
        // The result of GetValue is not looked at; when nothing is read, the caller gets the value
        // a new data object holds.
        CPropertyData<T> data;
        GetValue(&data, index);
        return data.value;
    }
    // Record types without a typed data object.
    template <class T>
    T Record(int32_t index) {
        T record = {};
        // The data object wraps the address of record, so GetValue fills record in place; it stays
        // all zero when nothing is written.
        CGeneralPropertyData data(T::kTypeId, sizeof record, &record);
        GetValue(&data, index);
        return record;
    }

private:
    void Add(CProperty* property) {
        // The kind is set before the bag receives the property.
        property->SetKind(PropertyKind::SIMPLE);
        AddProperty(property);
    }
};

}  // namespace Fixtures
}  // namespace VornPropertyBag

#endif
