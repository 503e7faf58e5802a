// The object frame shared by the segment detectors: reference count, the
// analyzer's property bag (not owned) and the list of found segments.
#ifndef VORN_DETECTORS_SEGMENTDETECTOR_H
#define VORN_DETECTORS_SEGMENTDETECTOR_H

#include "component/DataList.h"
#include "component/RefCounted.h"
#include "properties/PropertyData.h"
#include "VornAnalyzer.h"
#include "VornPropertyBag.h"

namespace VornMultiZodivEruverter {

using VornPropertyBag::IVornPropertyBag;

// Implements every slot of ISegmentDetector but Detect; QueryInterface
// answers IUnknown only. Created with no reference; the analyzer's
// QueryInterface adds the host's.
template <class Interface>
using CSegmentDetectorBase = CRefCounted<Interface, QueryTable<UnknownOnly>, ReleaseAt::ZeroOrBelow>;

template <class Interface>
class CSegmentDetector : public CSegmentDetectorBase<Interface> {
public:

    double GetDefaultParameter() override { return m_defaultParameter; }
    int32_t GetSegmentCount() override { return m_segments.GetCount(); }
    HResult GetSegment(int32_t index, DetectedSegment* segment) override {
        if (!segment) return VornCom::kEInvalidArg;
        if (!m_bag) return VornCom::kEUnexpected;
        if (index < 0 || index >= m_segments.GetCount()) return VornCom::kEInvalidArg;
        return m_segments.GetAt(index, segment, sizeof *segment) ? VornCom::kSOk : VornCom::kEUnexpected;
    }

protected:
    CSegmentDetector(IVornPropertyBag* bag, double defaultParameter)
        : CSegmentDetectorBase<Interface>(0),
          m_bag(bag),
          m_segments(sizeof(DetectedSegment)),
          m_defaultParameter(defaultParameter) {}
    ~CSegmentDetector() override { m_segments.Clear(); }

    bool Append(const DetectedSegment& segment) { return m_segments.Append(&segment, sizeof segment); }

    IVornPropertyBag* m_bag;
    CDataList m_segments;
    const double m_defaultParameter;
};

// Reads record `index` of type T from the bag into *record; false, and all
// zeros in *record, when it cannot be read.
template <class T>
bool ReadRecord(IVornPropertyBag* bag, int32_t index, T* record) {
    VornPropertyBag::CPropertyData<T> data;
    const bool found = bag->GetValue(&data, index);
    *record = data.value;
    return found;
}

}  // namespace VornMultiZodivEruverter

#endif
