// The lists the video sample analyzers fill: "Video Sample Time", "Frame
// Color", "Bw. Video Cont." and "Fw. Video Cont.".
#ifndef VORN_FEATURES_VIDEOFRAMELISTS_H
#define VORN_FEATURES_VIDEOFRAMELISTS_H

#include "properties/Property.h"
#include "platform/TimeMath.h"

namespace VornPropertyBag {

class CVideoSampleTime : public CTypedProperty<VideoSampleTime> {
public:
    CVideoSampleTime();
    ~CVideoSampleTime() override = default;

    // "<start seconds> <stop seconds>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

class CFrameColor : public CTypedProperty<FrameColor> {
public:
    CFrameColor();
    ~CFrameColor() override = default;

    // "<first> <second> <third>" plane means.
    const VornChar* FormatValue(IVornPropertyData* data) override;
};

// The base of the four continuity lists: their common text.
template <class T>
class CContinuityProperty : public CTypedProperty<T> {
public:
    // "<seconds> <logo match> <box similarity>".
    const VornChar* FormatValue(IVornPropertyData* data) override {
        const T* record = this->RecordOf(data);
        if (!record) return this->UndefinedText();
        return this->FormatValueText("%s %s %s", CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                                     CDecimalText(record->logoMatch, 3).Text(),
                                     CDecimalText(record->boxSimilarity, 3).Text());
    }

protected:
    explicit CContinuityProperty(const VornChar* name) : CTypedProperty<T>(name, true) {}
};

class CBackwardVideoContinuity : public CContinuityProperty<BackwardVideoContinuity> {
public:
    CBackwardVideoContinuity() : CContinuityProperty(VORN_TEXT("Bw. Video Cont.")) {}
    ~CBackwardVideoContinuity() override = default;
};

class CForwardVideoContinuity : public CContinuityProperty<ForwardVideoContinuity> {
public:
    CForwardVideoContinuity() : CContinuityProperty(VORN_TEXT("Fw. Video Cont.")) {}
    ~CForwardVideoContinuity() override = default;
};

}  // namespace VornPropertyBag

#endif
