// "Fw. Video Cont.": the list the block video analyzer fills, each picture against the one after.
#ifndef VORN_FEATURES_FORWARDVIDEOCONTINUITY_H
#define VORN_FEATURES_FORWARDVIDEOCONTINUITY_H

#include "features/ContinuityProperty.h"

namespace VornPropertyBag {

class CForwardVideoContinuity : public CContinuityProperty<ForwardVideoContinuity> {
public:
    CForwardVideoContinuity() : CContinuityProperty(VORN_TEXT("Fw. Video Cont.")) {}
    ~CForwardVideoContinuity() override = default;
};

}  // namespace VornPropertyBag

#endif
