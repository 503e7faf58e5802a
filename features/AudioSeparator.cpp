/*
 * Derives a mean level and a separating level from lists already in the bag. Compute averages the
 * MinAudioLevel records, then scans the AudioLevelDensity points for their first dip, using the
 * mean when there are none. The density should therefore be computed first: once this succeeds,
 * pending is cleared and later calls leave the record alone.
 */
#include "features/AudioSeparator.h"

namespace VornPropertyBag {

CAudioSeparator::CAudioSeparator() : CPendingProperty(VORN_TEXT("Audio Separator"), false) {}

const VornChar* CAudioSeparator::FormatValue(IVornPropertyData* data) {
    const AudioSeparator* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s", CDecimalText(record->meanLevel, 3).Text(),
                           CDecimalText(record->separator, 3).Text());
}

bool CAudioSeparator::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    if (!m_pending) return true;
    const int32_t n = bag->GetValueCount(MinAudioLevel::kTypeId);
    if (n < 1) return false;

    // A record that cannot be fetched counts with the previous record's level.
    CPropertyData<MinAudioLevel> level;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        bag->GetValue(&level, i);
        sum += static_cast<double>(level.value.level);
    }
    // Levels 2 and 4 average 3 and are stored as 0.03.
    m_record.meanLevel = ToFloat(sum / n * 0.01);

    const int32_t m = bag->GetValueCount(AudioLevelDensity::kTypeId);
    if (m < 1) {
        m_record.separator = m_record.meanLevel;
    } else {
        // The first local minimum of the density, by strict comparisons;
        // without one, the last point.
        CPropertyData<AudioLevelDensity> point;
        float beforePrevious = 0.0f;
        float previous = 0.0f;
        float previousLevel = 0.0f;
        bool found = false;
        for (int32_t i = 0; i < m && !found; ++i) {
            bag->GetValue(&point, i);
            // Tests whether the previous point is lower than both neighbours. Densities 5, 3, 4
            // select the level of the second point, while a flat bottom such as 5, 3, 3, 4 is
            // passed over.
            if (point.value.density > previous && beforePrevious > previous) {
                m_record.separator = previousLevel;
                found = true;
            } else {
                beforePrevious = previous;
                previous = point.value.density;
                previousLevel = point.value.level;
            }
        }
        if (!found) m_record.separator = point.value.level;
    }
    SetState(PropertyState::DEFAULT);
    m_pending = false;
    return true;
}

}  // namespace VornPropertyBag
