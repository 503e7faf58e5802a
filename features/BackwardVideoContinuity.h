// "Bw. Video Cont.": the list the block video analyzer fills, each picture against the one before.
#ifndef VORN_FEATURES_BACKWARDVIDEOCONTINUITY_H
#define VORN_FEATURES_BACKWARDVIDEOCONTINUITY_H

#include "features/ContinuityProperty.h"

namespace VornPropertyBag {

class CBackwardVideoContinuity : public CContinuityProperty<BackwardVideoContinuity> {
public:
    CBackwardVideoContinuity() : CContinuityProperty(VORN_TEXT("Bw. Video Cont.")) {}
    ~CBackwardVideoContinuity() override = default;
};

}  // namespace VornPropertyBag

#endif
