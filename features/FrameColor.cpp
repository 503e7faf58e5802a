/*
 * Formats one record of plane means with three decimals, or returns the undefined text when
 * RecordOf yields no record.
 */
#include "features/FrameColor.h"

namespace VornPropertyBag {

CFrameColor::CFrameColor() : CTypedProperty(VORN_TEXT("Frame Color"), true) {}

const VornChar* CFrameColor::FormatValue(IVornPropertyData* data) {
    const FrameColor* record = RecordOf(data);
    if (!record) return UndefinedText();
    // The order is y, v, u: the second number is v.
    return FormatValueText("%s %s %s", CDecimalText(record->y, 3).Text(), CDecimalText(record->v, 3).Text(),
                           CDecimalText(record->u, 3).Text());
}

}  // namespace VornPropertyBag
