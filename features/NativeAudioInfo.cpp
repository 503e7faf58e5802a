/*
 * Keeps an audio format handed in from outside and shows its channel count and sample rate. The
 * record lives in the CWaveFormatInfo base, and CProperty receives a pointer to it, so what
 * SetValue copies there is the property's value.
 */
#include "features/NativeAudioInfo.h"

#include <cstring>

#include "platform/Format.h"

namespace VornPropertyBag {
namespace {

// Called while CProperty is being constructed, before the storage base is; only the address may be
// taken here, nothing read.
NativeAudioInfo* Storage(CNativeAudioInfo* self) { return &static_cast<CWaveFormatInfo*>(self)->format; }

}  // namespace

CNativeAudioInfo::CNativeAudioInfo()
    : CProperty(VORN_TEXT("Native audio info"), NativeAudioInfo::kTypeId, sizeof(NativeAudioInfo), Storage(this),
                false),
      CWaveFormatInfo() {}

const VornChar* CNativeAudioInfo::FormatValue(IVornPropertyData* data) {
    if (!IsCompatible(data)) return UndefinedText();
    // The text describes the record passed in, not the stored one, but is written to this object's
    // buffer, so the next call overwrites it.
    const auto* record = static_cast<const NativeAudioInfo*>(data->GetData());
    // The second number is the samples-per-second field itself.
    VornPlatform::FormatText(formatText, kTextChars, "%d channels / %d KHz ", static_cast<int>(record->channels),
                             static_cast<int>(static_cast<int32_t>(record->samplesPerSec)));
    return formatText;
}

bool CNativeAudioInfo::SetValue(IVornPropertyData* in) {
    if (!IsCompatible(in)) return false;
    std::memcpy(&format, in->GetData(), sizeof format);
    SetState(PropertyState::SET);
    return true;
}

bool CNativeAudioInfo::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    SetState(PropertyState::UNDEFINED);
    SetCount(0);
    return false;
}

}  // namespace VornPropertyBag
