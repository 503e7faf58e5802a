/*
 * Formats picture times and plane means as text, one record per call. Both formatters return the
 * undefined text when RecordOf yields no record, and otherwise print three decimals per number.
 */
#include "features/VideoFrameLists.h"

namespace VornPropertyBag {

CVideoSampleTime::CVideoSampleTime() : CTypedProperty(VORN_TEXT("Video Sample Time"), true) {}

const VornChar* CVideoSampleTime::FormatValue(IVornPropertyData* data) {
    const VideoSampleTime* record = RecordOf(data);
    if (!record) return UndefinedText();
    // Start and stop are in 100-ns units, 10000000 to the second, so 400000 is 0.04 seconds.
    return FormatValueText("%s %s", CDecimalText(static_cast<double>(record->start) / 10000000.0, 3).Text(),
                           CDecimalText(static_cast<double>(record->stop) / 10000000.0, 3).Text());
}

CFrameColor::CFrameColor() : CTypedProperty(VORN_TEXT("Frame Color"), true) {}

const VornChar* CFrameColor::FormatValue(IVornPropertyData* data) {
    const FrameColor* record = RecordOf(data);
    if (!record) return UndefinedText();
    // The plane order is y, v, u.
    return FormatValueText("%s %s %s", CDecimalText(record->y, 3).Text(), CDecimalText(record->v, 3).Text(),
                           CDecimalText(record->u, 3).Text());
}

}  // namespace VornPropertyBag
