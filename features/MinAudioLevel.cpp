/*
 * Formats one minimum level record as its time in seconds followed by the level, both with three
 * decimals.
 */
#include "features/MinAudioLevel.h"

#include "platform/TimeMath.h"

namespace VornPropertyBag {

CMinAudioLevel::CMinAudioLevel() : CTypedProperty(VORN_TEXT("Min audio level"), true) {}

const VornChar* CMinAudioLevel::FormatValue(IVornPropertyData* data) {
    const MinAudioLevel* record = RecordOf(data);
    if (!record) return UndefinedText();
    // Times are in 100-ns units, so 15000000 stands for 1.5 seconds.
    return FormatValueText("%s %s", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                           CDecimalText(record->level, 3).Text());
}

}  // namespace VornPropertyBag
