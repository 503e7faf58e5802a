// "Smoothed BW Cont." and "Smoothed FW Cont.": the block continuity lists
// smoothed with the weights 1, 2, 1; the first and the last record are copied.
#ifndef VORN_FEATURES_SMOOTHEDVIDEOCONTINUITY_H
#define VORN_FEATURES_SMOOTHEDVIDEOCONTINUITY_H

#include "features/BackwardVideoContinuity.h"
#include "features/ForwardVideoContinuity.h"

namespace VornPropertyBag {

// (a + 2b + c) / 4; where the sum of finite values overflows, the same mean
// from quarter and half values, which cannot.
double SmoothOneTwoOne(double a, double b, double c);

// Smooths the list of records of type Source into this property's list of Target.
template <class Source, class Target>
class CSmoothedVideoContinuity : public CContinuityProperty<Target> {
public:
    ~CSmoothedVideoContinuity() override = default;

    // Computes once (while pending): as many elements as the source (two for
    // a single source record). false, UNDEFINED, without source records.
    bool Compute(IVornPropertyBag* bag) override;

    bool IsPending() const { return m_pending; }
    // true lets the property compute once more (a new analysis).
    void SetPending(bool pending) { m_pending = pending; }

protected:
    explicit CSmoothedVideoContinuity(const VornChar* name) : CContinuityProperty<Target>(name), m_pending(true) {}

private:
    static Target Copy(const VideoContinuityFields& fields) {
        Target record;
        record.time = fields.time;
        record.logoMatch = fields.logoMatch;
        record.boxSimilarity = fields.boxSimilarity;
        return record;
    }

    bool m_pending;
};

class CSmoothedBackwardVideoContinuity
    : public CSmoothedVideoContinuity<BackwardVideoContinuity, SmoothedBackwardVideoContinuity> {
public:
    CSmoothedBackwardVideoContinuity() : CSmoothedVideoContinuity(VORN_TEXT("Smoothed BW Cont.")) {}
    ~CSmoothedBackwardVideoContinuity() override = default;
};

class CSmoothedForwardVideoContinuity
    : public CSmoothedVideoContinuity<ForwardVideoContinuity, SmoothedForwardVideoContinuity> {
public:
    CSmoothedForwardVideoContinuity() : CSmoothedVideoContinuity(VORN_TEXT("Smoothed FW Cont.")) {}
    ~CSmoothedForwardVideoContinuity() override = default;
};

template <class Source, class Target>
bool CSmoothedVideoContinuity<Source, Target>::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    if (!m_pending) return true;
    this->SetState(PropertyState::UNDEFINED);
    const int32_t n = bag->GetValueCount(Source::kTypeId);
    if (n < 1) return false;
    this->ClearList();

    // A record that cannot be fetched keeps the previous record's values.
    CPropertyData<Source> beforePrevious;
    bag->GetValue(&beforePrevious, 0);
    CPropertyData<Source> previous(beforePrevious.value);
    bag->GetValue(&previous, 1);
    this->Append(Copy(beforePrevious.value));
    CPropertyData<Source> current(previous.value);
    for (int32_t i = 2; i < n; ++i) {
        bag->GetValue(&current, i);
        Target smoothed;
        smoothed.time = previous.value.time;
        smoothed.logoMatch =
            SmoothOneTwoOne(beforePrevious.value.logoMatch, previous.value.logoMatch, current.value.logoMatch);
        smoothed.boxSimilarity = SmoothOneTwoOne(beforePrevious.value.boxSimilarity, previous.value.boxSimilarity,
                                                 current.value.boxSimilarity);
        this->Append(smoothed);
        beforePrevious.value = previous.value;
        previous.value = current.value;
    }
    this->Append(Copy(previous.value));
    this->CloseComputedList();
    m_pending = false;
    return true;
}

}  // namespace VornPropertyBag

#endif
