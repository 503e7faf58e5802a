/*
 * Checks FormatText at the limits of its buffer and the conversions between UTF-8 and UTF-16 that
 * it is tested through. Text that does not fit gives -1 and an empty string, not a shortened one.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Format.h"
#include "platform/VornString.h"

namespace VornPlatform {
namespace {

TEST(FormatText, WritesTextAndTerminator) {
    VornChar buffer[32];
    EXPECT_EQ(FormatText(buffer, 32, "%d x %d @ %.2f", 720, 576, 25.0), 17);
    EXPECT_EQ(ToUtf8(buffer), "720 x 576 @ 25.00");
}

TEST(FormatText, TextThatDoesNotFitLeavesTheBufferEmpty) {
    struct Case {
        size_t length;
        // 319 characters and the terminator just fill 320 units; one more character fails.
        int expected;
    } cases[] = {{318, 318}, {319, 319}, {320, -1}, {5000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        VornChar buffer[321];
        buffer[320] = 0x7777;  // guard unit past the 320-unit buffer
        const std::string text(c.length, 'x');
        EXPECT_EQ(FormatText(buffer, 320, "%s", text.c_str()), c.expected);
        EXPECT_EQ(ToUtf8(buffer).size(), c.expected < 0 ? 0u : c.length);
        EXPECT_EQ(buffer[320], 0x7777);
    }
}

TEST(FormatText, WidensUtf8Arguments) {
    VornChar buffer[8];
    EXPECT_EQ(FormatText(buffer, 8, "%s", "\xC3\xA9t\xC3\xA9"), 3);  // "été"
    EXPECT_EQ(buffer[0], 0xE9);
    // Three units of text need a fourth for the terminator, so a capacity of 3 is too small.
    EXPECT_EQ(FormatText(buffer, 3, "%s", "\xC3\xA9t\xC3\xA9"), -1);
    EXPECT_EQ(buffer[0], 0);
}

TEST(FormatText, ZeroCapacityWritesNothing) {
    VornChar guard = 0x1234;
    // With no capacity even the terminator must not be written.
    EXPECT_EQ(FormatText(&guard, 0, "x"), -1);
    EXPECT_EQ(guard, 0x1234);
}

TEST(VornString, Utf8RoundTrip) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";  // a é € and a note beyond the BMP
    const VornString wide = FromUtf8(text);
    // Three single units and a surrogate pair: the note U+1F3B5 becomes 0xD83C 0xDFB5.
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(wide[3], 0xD83C);
    EXPECT_EQ(ToUtf8(wide), text);
    EXPECT_EQ(ToUtf8(static_cast<const VornChar*>(nullptr)), "");
    EXPECT_EQ(StringLength(wide.c_str()), 5u);
}

TEST(VornString, MalformedInputBecomesReplacementCharacters) {
    // The literal is split so that the a is not read as another hex digit.
    EXPECT_EQ(FromUtf8("\xFF" "a"), (VornString{0xFFFD, 'a'}));
    // A sequence cut short gives one replacement character, not one per byte.
    EXPECT_EQ(FromUtf8("\xE2\x82"), (VornString{0xFFFD}));
    const VornChar lone[] = {0xDC00, 'b', 0};
    EXPECT_EQ(ToUtf8(lone), "\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace VornPlatform
