// Formatted text is the same on every platform: the C99 printf family of
// the C library (MinGW-w64's own on Windows, not the system one, which writes
// "1e-005" and "1.#INF00").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/Capture.h"
#include "platform/Format.h"
#include "platform/Trace.h"
#include "platform/VornString.h"

namespace VornPlatform {
namespace {

// The probe names the case in failure output; the expected text is UTF-8.
struct Case {
    const char* probe;
    std::string expected;
};

// Sends the same format and arguments through FormatText and Trace, which must agree on the text.
template <class... Args>
void ExpectFormatted(const Case& c, const char* format, Args... args) {
    SCOPED_TRACE(c.probe);
    VornChar buffer[320];
    const int length = FormatText(buffer, 320, format, args...);
    EXPECT_EQ(ToUtf8(buffer), c.expected);
    // The length counts UTF-16 units, not bytes, so the expected text is converted before it is
    // measured.
    EXPECT_EQ(length, static_cast<int>(FromUtf8(c.expected).size()));

    // The capture has to exist before Trace is called, or the text would go past it.
    VornTest::TraceCapture capture;
    Trace(format, args...);
    EXPECT_EQ(capture.Text(), c.expected);
}

TEST(FormatBytes, NumbersReadTheSameEverywhere) {
    // -0.0005001 lies just beyond the half, so it rounds to -0.001 without depending on how ties
    // are handled.
    ExpectFormatted({"seconds with %.3f", "0.667 1234.500 -0.001"}, "%.3f %.3f %.3f", 2.0 / 3.0, 1234.5, -0.0005001);
    ExpectFormatted({"exponent has two digits", "1e-05 1.234568e+04 1E+100"}, "%g %e %G", 1e-5, 12345.678, 1e100);
    // fabs clears the sign of the not-a-number, which some C libraries would otherwise print as
    // "-nan".
    ExpectFormatted({"infinity and not-a-number", "inf -inf nan"}, "%.3f %.3f %.3f",
                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    std::fabs(std::nan("")));
    ExpectFormatted({"negative zero", " -0.0"}, "%5.1f", -0.0);
    ExpectFormatted({"64-bit integers", "-9223372036854775808 18446744073709551615"}, "%lld %llu",
                    static_cast<long long>(INT64_MIN), static_cast<unsigned long long>(UINT64_MAX));
    ExpectFormatted({"hexadecimal", "deadbeef 0X1F  42|-7  |"}, "%x %#X %3d|%-4d|", 0xdeadbeefu, 31u, 42, -7);
    // 1e20 is exact as a double, so all its digits are defined.
    ExpectFormatted({"large fixed", "100000000000000000000.000"}, "%.3f", 1e20);
}

TEST(FormatBytes, WideTextPassesAsUtf8) {
    // Mixes characters of one to four bytes. The last needs two UTF-16 units, so the bracketed
    // name has 23 bytes but a length of 16.
    const std::string name = "Zust\xC3\xA4nde \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5";
    ExpectFormatted({"non-ASCII string", "[" + name + "]"}, "[%s]", name.c_str());
}

}  // namespace
}  // namespace VornPlatform
