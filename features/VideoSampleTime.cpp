/*
 * Formats one picture's start and stop times in seconds, or returns the undefined text when
 * RecordOf yields no record.
 */
#include "features/VideoSampleTime.h"

#include "platform/TimeMath.h"

namespace VornPropertyBag {

CVideoSampleTime::CVideoSampleTime() : CTypedProperty(VORN_TEXT("Video Sample Time"), true) {}

const VornChar* CVideoSampleTime::FormatValue(IVornPropertyData* data) {
    const VideoSampleTime* record = RecordOf(data);
    if (!record) return UndefinedText();
    // Three decimals show whole milliseconds, so a 100-ns difference between two times can vanish
    // in the text.
    return FormatValueText("%s %s", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->start), 3).Text(),
                           CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->stop), 3).Text());
}

}  // namespace VornPropertyBag
