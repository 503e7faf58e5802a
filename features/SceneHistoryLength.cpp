/*
 * Publishes a constant count as a single value; the bag is tested for null but never read.
 */
#include "features/SceneHistoryLength.h"

namespace VornPropertyBag {

CSceneHistoryLength::CSceneHistoryLength() : CTypedProperty(VORN_TEXT("Scene History Length"), false) {}

const VornChar* CSceneHistoryLength::FormatValue(IVornPropertyData* data) {
    const SceneHistoryLength* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%d ", static_cast<int>(record->count));
}

bool CSceneHistoryLength::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    // There is no pending flag, so each call with a bag stores the constant again and returns the
    // state to DEFAULT.
    m_record.count = kLength;
    SetState(PropertyState::DEFAULT);
    return true;
}

}  // namespace VornPropertyBag
