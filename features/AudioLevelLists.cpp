/*
 * Supplies the names and text forms of the two level lists, both giving seconds and then the
 * level. Each formatter returns the undefined text when RecordOf yields no record.
 */
#include "features/AudioLevelLists.h"
#include "platform/TimeMath.h"

namespace VornPropertyBag {

CAudioData::CAudioData() : CTypedProperty(VORN_TEXT("Audio Data"), true) {}

const VornChar* CAudioData::FormatValue(IVornPropertyData* data) {
    const AudioData* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s ", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                           CDecimalText(record->level, 3).Text());
}

CMinAudioLevel::CMinAudioLevel() : CTypedProperty(VORN_TEXT("Min audio level"), true) {}

const VornChar* CMinAudioLevel::FormatValue(IVornPropertyData* data) {
    const MinAudioLevel* record = RecordOf(data);
    if (!record) return UndefinedText();
    // Unlike the audio data text, this one ends without a trailing space.
    return FormatValueText("%s %s", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                           CDecimalText(record->level, 3).Text());
}

}  // namespace VornPropertyBag
