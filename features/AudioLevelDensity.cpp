/*
 * Estimates where the quiet minimum levels cluster. While pending, Compute passes once over the
 * bag's MinAudioLevel records, collecting the quiet levels and the range of the positive ones,
 * then sums a kernel per quiet level at each grid point and appends the results. Those records
 * must be in the bag first; a failed call stays pending and can be repeated.
 */
#include "features/AudioLevelDensity.h"

#include <cstdlib>
#include <limits>

#include "dsp/DensityKernel.h"

namespace VornPropertyBag {

CAudioLevelDensity::CAudioLevelDensity() : CPendingProperty(VORN_TEXT("Audio Density"), true) {}

const VornChar* CAudioLevelDensity::FormatValue(IVornPropertyData* data) {
    const AudioLevelDensity* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s ", CDecimalText(record->level, 3).Text(), CDecimalText(record->density, 3).Text());
}

bool CAudioLevelDensity::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    if (!m_pending) return true;
    const int32_t n = bag->GetValueCount(MinAudioLevel::kTypeId);
    if (n <= 0) return false;
    ClearList();

    // Room for every level: n floats, a size that must fit the address space.
    if (static_cast<uint64_t>(n) > std::numeric_limits<size_t>::max() / sizeof(float)) return false;
    auto* quiet = static_cast<float*>(std::malloc(static_cast<size_t>(n) * sizeof(float)));
    if (!quiet) return false;
    int32_t quietCount = 0;
    // Starting values chosen so that low < high stays false when no positive level turns up.
    float low = 10000.0f;
    float high = 0.0f;
    CPropertyData<MinAudioLevel> record;
    for (int32_t i = 0; i < n; ++i) {
        if (!bag->GetValue(&record, i)) continue;
        const float level = record.value.level;
        if (level > 0.0f) {
            if (level < low) low = level;
            if (level > high) high = level;
        }
        // Zero and negative levels enter the estimate too, although they cannot set the start of
        // the grid.
        if (level < kQuietLevel) quiet[quietCount++] = level;
    }
    if (!(low < high)) {
        std::free(quiet);
        return false;
    }

    double points[kPoints];
    double sums[kPoints];
    for (int32_t k = 0; k < kPoints; ++k) {
        // Since 2k/200 = k/100, the last point, k = 199, lies at low + 1.99.
        points[k] = static_cast<double>(2 * k) / 200.0 + static_cast<double>(low);
        sums[k] = 0.0;
    }
    VornMultiZodivEruverter::AccumulateDensity(points, kPoints, quiet, quietCount, sums);
    std::free(quiet);

    for (int32_t k = 0; k < kPoints; ++k) {
        AudioLevelDensity point;
        point.level = ToFloat(points[k]);
        point.density = ToFloat(sums[k]);
        Append(point);
    }
    CloseComputedList();
    m_pending = false;
    return true;
}

}  // namespace VornPropertyBag
