/*
 * Formats an audio record as its time in seconds and its level, or as the undefined text when
 * RecordOf finds no record in the data.
 */
#include "features/AudioData.h"

#include "platform/TimeMath.h"

namespace VornPropertyBag {

CAudioData::CAudioData() : CTypedProperty(VORN_TEXT("Audio Data"), true) {}

const VornChar* CAudioData::FormatValue(IVornPropertyData* data) {
    const AudioData* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s ", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                           CDecimalText(record->level, 3).Text());
}

}  // namespace VornPropertyBag
