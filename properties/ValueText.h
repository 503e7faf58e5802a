// Number texts of property values that read the same on every platform.
#ifndef VORN_PROPERTIES_VALUETEXT_H
#define VORN_PROPERTIES_VALUETEXT_H

namespace VornPropertyBag {

// Width of a value text buffer of a property, terminator included.
constexpr int kValueTextChars = 320;

// The "%.<decimals>f" text of a value (decimals 0 to 9). The C libraries
// disagree on non-finite values, so these read "nan", "inf" and "-inf".
class CDecimalText {
public:
    CDecimalText(double value, int decimals);
    const char* Text() const { return m_text; }

private:
    char m_text[352];  // "%.9f" of -DBL_MAX is 320 characters
};

// The float nearest to value, as the IEEE conversion gives it: values beyond
// the float range become infinite (a plain conversion would be undefined).
float ToFloat(double value);

}  // namespace VornPropertyBag

#endif
