// The object frame shared by the segment detectors: reference count, the
// analyzer's property bag (not owned) and the list of found segments.
#ifndef VORN_DETECTORS_SEGMENTDETECTOR_H
#define VORN_DETECTORS_SEGMENTDETECTOR_H

#include "component/DataList.h"
#include "properties/PropertyData.h"
#include "VornAnalyzer.h"
#include "VornPropertyBag.h"

namespace VornMultiZodivEruverter {

using VornPropertyBag::IVornPropertyBag;

// Implements every slot of ISegmentDetector but Detect. Created with no
// reference; the analyzer's QueryInterface adds the host's.
template <class Interface>
class CSegmentDetector : public Interface {
public:
    HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override {
        if (!out) return VornCom::kEInvalidArg;
        if (iid == VornCom::IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return VornCom::kSOk;
        }
        return VornCom::kENoInterface;
    }
    uint32_t VORN_STDCALL AddRef() override { return static_cast<uint32_t>(++m_refCount); }
    uint32_t VORN_STDCALL Release() override {
        const int32_t count = --m_refCount;
        if (count > 0) return static_cast<uint32_t>(count);
        delete this;
        return 0;
    }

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
        : m_refCount(0), m_bag(bag), m_segments(sizeof(DetectedSegment)), m_defaultParameter(defaultParameter) {}
    virtual ~CSegmentDetector() { m_segments.Clear(); }

    bool Append(const DetectedSegment& segment) { return m_segments.Append(&segment, sizeof segment); }

    int32_t m_refCount;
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
