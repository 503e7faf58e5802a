/*
 * Keeps a video format handed in from outside and shows its picture size, frame rate and aspect
 * ratio. SetValue copies the record into the CVideoBitmapInfo base, whose address CProperty was
 * given at construction; Compute derives nothing and only withdraws the value.
 */
#include "features/NativeVideoInfo.h"

#include <cstring>

#include "platform/Format.h"
#include "platform/TimeMath.h"

namespace VornPropertyBag {
namespace {

// Runs before the storage base is constructed, so it may form the address but not read the format.
NativeVideoInfo* Storage(CNativeVideoInfo* self) { return &static_cast<CVideoBitmapInfo*>(self)->format; }

}  // namespace

CNativeVideoInfo::CNativeVideoInfo()
    : CProperty(VORN_TEXT("Native video info"), NativeVideoInfo::kTypeId, sizeof(NativeVideoInfo), Storage(this),
                false),
      CVideoBitmapInfo() {}

const VornChar* CNativeVideoInfo::FormatValue(IVornPropertyData* data) {
    if (!IsCompatible(data)) return UndefinedText();
    const auto* record = static_cast<const NativeVideoInfo*>(data->GetData());
    // A zero or negative picture duration shows as 0.00 and avoids a division by zero; 400000
    // units of 100 ns give 25.00.
    const double framesPerSecond =
        record->avgTimePerFrame > 0
            ? static_cast<double>(VornMultiZodivEruverter::kHnsPerSecond) / static_cast<double>(record->avgTimePerFrame)
            : 0.0;
    // The limit passed is kTextLimit, well below the buffer's real size of kTextChars.
    VornPlatform::FormatText(formatText, kTextLimit, "%d x %d @ %.2f, %d : %d ",
                             static_cast<int>(record->bmiHeader.width), static_cast<int>(record->bmiHeader.height),
                             framesPerSecond, static_cast<int>(static_cast<int32_t>(record->pictAspectRatioX)),
                             static_cast<int>(static_cast<int32_t>(record->pictAspectRatioY)));
    return formatText;
}

bool CNativeVideoInfo::SetValue(IVornPropertyData* in) {
    if (!IsCompatible(in)) return false;
    // The compatibility check must come first, since this copies a full record's size from the
    // caller's data.
    std::memcpy(&format, in->GetData(), sizeof format);
    SetState(PropertyState::SET);
    return true;
}

bool CNativeVideoInfo::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    SetState(PropertyState::UNDEFINED);
    SetCount(0);
    return false;
}

}  // namespace VornPropertyBag
