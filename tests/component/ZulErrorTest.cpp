/*
 * Makes error objects with MakeError, reads their code and texts back through IZulError, and
 * returns the reference it was given with Release.
 */
#include <gtest/gtest.h>

#include "tests/support/FakeSource.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::Text;

TEST(ZulError, CarriesCodeSourceAndMessage) {
    IZulError* error = MakeError(ErrNoResource, VORN_TEXT("CVornContentFinder::AudioScan"),
                                 VORN_TEXT("cannot allocate temp buffer"));
    EXPECT_EQ(error->GetCode(), 6);
    EXPECT_EQ(Text(error->GetSource()), "CVornContentFinder::AudioScan");
    EXPECT_EQ(Text(error->GetMessage()), "cannot allocate temp buffer");
    // MakeError takes no inner error, so an object made by it reports none.
    EXPECT_EQ(error->GetInnerError(), nullptr);
    error->Release();
}

// A missing text is reported as a null pointer and not as an empty string, so callers have to test
// for null before they read it.
TEST(ZulError, NullTextsStayNull) {
    IZulError* error = MakeError(ErrUserBreak, VORN_TEXT("X::Y"), nullptr);
    EXPECT_EQ(error->GetCode(), 15);
    EXPECT_EQ(Text(error->GetSource()), "X::Y");
    EXPECT_EQ(error->GetMessage(), nullptr);
    error->Release();

    error = MakeError(ErrInvalidState, nullptr, nullptr);
    EXPECT_EQ(error->GetSource(), nullptr);
    EXPECT_EQ(error->GetMessage(), nullptr);
    error->Release();
}

TEST(ZulError, CopiesItsTexts) {
    VornChar message[] = VORN_TEXT("user break");
    IZulError* error = MakeError(ErrUserBreak, nullptr, message);
    // Changing the caller's buffer after the call would show through if the error had merely kept
    // the pointer.
    message[0] = VORN_TEXT('X');
    EXPECT_EQ(Text(error->GetMessage()), "user break");
    error->Release();
}

// Pins the numbers themselves, because other tests compare error descriptions that begin with
// them, such as "14 TestCodec::Seek: ...".
TEST(ZulError, CodeTableValues) {
    EXPECT_EQ(ErrInvalidArgument, 1);
    EXPECT_EQ(ErrInvalidState, 2);
    EXPECT_EQ(ErrNoResource, 6);
    EXPECT_EQ(ErrExternalFailure, 14);
    EXPECT_EQ(ErrUserBreak, 15);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
