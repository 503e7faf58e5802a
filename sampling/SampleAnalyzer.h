// The measuring stage of the content analyzer: each sample analyzer serves
// one stream, reads the stream format from the property bag when the stream
// begins, and appends one kind of record to a list property of the bag.
#ifndef VORN_SAMPLING_SAMPLEANALYZER_H
#define VORN_SAMPLING_SAMPLEANALYZER_H

#include "component/RefCounted.h"
#include "VornPropertyBag.h"
#include "VornTypes.h"

namespace VornMultiZodivEruverter {

using VornCom::HResult;
using VornPropertyBag::IVornConfigurablePropertyBag;

// Slots: QueryInterface, AddRef, Release, the destructor (two slots under the
// Itanium C++ ABI), Begin, End, ProcessSample.
//
// Calling order: Begin once the formats are in the bag; ProcessSample for
// every sample; End. A sample is refused with kEUnexpected, nothing touched,
// while the analyzer is not running: before the first Begin, after a failed
// Begin and after End. End and Begin may be repeated; every run starts
// afresh and owned buffers are freed exactly once.
//
// QueryInterface answers kEInvalidArg for a null out pointer, otherwise
// kENoInterface; the out pointer is not written. Release destroys the
// analyzer at 0 (or below) and returns 0.
class CSampleAnalyzer : public CRefCounted<VornCom::IUnknown, QueryRefused, ReleaseAt::ZeroOrBelow> {
public:
    // The bag is not owned; the analyzer starts with no reference.
    explicit CSampleAnalyzer(IVornConfigurablePropertyBag* bag) : CRefCounted(0), m_bag(bag), m_running(false) {}

    ~CSampleAnalyzer() override = default;

    // 0, or kEUnexpected (no bag, no or unusable format), kEInvalidArg,
    // kEOutOfMemory; the analyzer is then not running.
    virtual HResult Begin() = 0;
    // Closes the analyzer's lists: 0, or kEUnexpected without a bag.
    virtual HResult End() = 0;
    // One sample; times in 100-ns units. 0, or kEUnexpected (no bag, not
    // running), kEInvalidArg (too short). A refused append to the bag is not
    // reported.
    virtual HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) = 0;

    bool IsRunning() const { return m_running; }

protected:
    // width x height of the picture format, 0 when the product is below 1 or
    // does not fit 32 bits.
    static int32_t PictureSize(const VornPropertyBag::NativeVideoInfo& format);

    IVornConfigurablePropertyBag* m_bag;
    bool m_running;
};

}  // namespace VornMultiZodivEruverter

#endif
