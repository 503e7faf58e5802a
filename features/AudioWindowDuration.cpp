#include "features/AudioWindowDuration.h"

namespace VornPropertyBag {

CAudioWindowDuration::CAudioWindowDuration() : CTypedProperty(VORN_TEXT("Audio window"), false) {}

const VornChar* CAudioWindowDuration::FormatValue(IVornPropertyData* data) {
    const AudioWindowDuration* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s ", CDecimalText(static_cast<double>(record->duration) / 10000000.0, 3).Text());
}

bool CAudioWindowDuration::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    SetState(PropertyState::UNDEFINED);
    SetCount(0);
    CPropertyData<NativeAudioInfo> format;
    if (!bag->GetValue(&format, 0)) return false;
    m_record.duration = kDuration;
    SetState(PropertyState::DEFAULT);
    return true;
}

}  // namespace VornPropertyBag
