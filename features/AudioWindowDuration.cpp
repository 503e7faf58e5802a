/*
 * Publishes one fixed window length, but only while the bag can supply an audio format. The format
 * is fetched purely as a presence test; its contents do not affect the value.
 */
#include "features/AudioWindowDuration.h"
#include "platform/TimeMath.h"

namespace VornPropertyBag {

CAudioWindowDuration::CAudioWindowDuration() : CTypedProperty(VORN_TEXT("Audio window"), false) {}

const VornChar* CAudioWindowDuration::FormatValue(IVornPropertyData* data) {
    const AudioWindowDuration* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s ", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->duration), 3).Text());
}

bool CAudioWindowDuration::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    // Resetting before the lookup means a failed fetch leaves the property undefined instead of
    // showing an earlier result.
    SetState(PropertyState::UNDEFINED);
    SetCount(0);
    CPropertyData<NativeAudioInfo> format;
    if (!bag->GetValue(&format, 0)) return false;
    m_record.duration = kDuration;
    SetState(PropertyState::DEFAULT);
    return true;
}

}  // namespace VornPropertyBag
