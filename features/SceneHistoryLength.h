// "Scene History Length": the constant history length of the scene detector.
#ifndef VORN_FEATURES_SCENEHISTORYLENGTH_H
#define VORN_FEATURES_SCENEHISTORYLENGTH_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

class CSceneHistoryLength : public CTypedProperty<SceneHistoryLength> {
public:
    static constexpr int32_t kLength = 4;

    CSceneHistoryLength();
    ~CSceneHistoryLength() override = default;

    // "<count> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Needs no input: DEFAULT in every update; false only for a null bag.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
