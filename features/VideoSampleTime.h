// "Video Sample Time": the list of picture times the video time analyzer fills.
#ifndef VORN_FEATURES_VIDEOSAMPLETIME_H
#define VORN_FEATURES_VIDEOSAMPLETIME_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CVideoSampleTime : public CTypedProperty<VideoSampleTime> {
public:
    CVideoSampleTime();
    ~CVideoSampleTime() override = default;

    // "<start seconds> <stop seconds>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

}  // namespace VornPropertyBag

#endif
