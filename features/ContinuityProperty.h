// The base of the continuity lists: their common text.
#ifndef VORN_FEATURES_CONTINUITYPROPERTY_H
#define VORN_FEATURES_CONTINUITYPROPERTY_H

#include "properties/TypedProperty.h"
#include "platform/TimeMath.h"

namespace VornPropertyBag {

// Gives continuity record types one shared text: the time in seconds, then the two measures, each
// with three decimals. The record type T is the only thing that varies, so T must have the fields
// time, logoMatch and boxSimilarity.
template <class T>
class CContinuityProperty : public CTypedProperty<T> {
public:
    // "<seconds> <logo match> <box similarity>".
    const VornChar* FormatValue(IVornPropertyData* data) override {
        // The base class depends on T, so its members are found only through this->.
        const T* record = this->RecordOf(data);
        if (!record) return this->UndefinedText();
        return this->FormatValueText("%s %s %s",
                                     CDecimalText(VornMultiZodivEruverter::HnsToSeconds(record->time), 3).Text(),
                                     CDecimalText(record->logoMatch, 3).Text(),
                                     CDecimalText(record->boxSimilarity, 3).Text());
    }

protected:
    // Protected, because a derived class has to supply the display name.
    explicit CContinuityProperty(const VornChar* name) : CTypedProperty<T>(name, true) {}
};

}  // namespace VornPropertyBag

#endif
