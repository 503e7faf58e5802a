// The registry under the machine key: the store elsewhere than on Windows,
// the system's registry there. The test writes its own key and removes it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Registry.h"

namespace VornTest {
namespace {

using namespace VornPlatform;

const VornCom::VornChar kKey[] = VORN_TEXT("SOFTWARE\\VornRegistryTest");

class RegistryTest : public ::testing::Test {
protected:
    // Runs after each test, even one that an ASSERT ends early, so the key one test writes is gone
    // before another expects it to be missing.
    ~RegistryTest() override { DeleteMachineKey(kKey); }
};

TEST_F(RegistryTest, MissingKeyValueOrSpaceIsRefused) {
    RegistryKey key = nullptr;
    EXPECT_FALSE(OpenMachineKey(kKey, &key));
    EXPECT_FALSE(OpenMachineKey(nullptr, &key));
    EXPECT_EQ(key, nullptr);
    // Deleting an absent key answers false as well, a result the fixture's destructor ignores.
    EXPECT_FALSE(DeleteMachineKey(kKey));

    const uint32_t number = 0x01020304;
    ASSERT_TRUE(WriteMachineValue(kKey, VORN_TEXT("Number"), kRegDword, &number, sizeof number));
    ASSERT_TRUE(OpenMachineKey(kKey, &key));
    // The filler makes a write visible: a refused query must leave the first byte alone.
    uint8_t data[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    uint32_t type = 0;
    uint32_t size = sizeof data;
    EXPECT_FALSE(QueryValue(key, VORN_TEXT("Other"), &type, data, &size));
    // One byte short of the four-byte number. The size is set afresh before each query, because
    // the call also writes to it.
    size = 3;
    EXPECT_FALSE(QueryValue(key, VORN_TEXT("Number"), &type, data, &size));
    EXPECT_EQ(data[0], 0xEE);
    CloseKey(key);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytesWhateverTheCaseOfTheirNames) {
    const VornCom::VornChar text[] = VORN_TEXT("C:\\codec");
    const uint32_t number = 279;
    // The size counts the terminator: eight characters and the zero make nine units.
    ASSERT_TRUE(WriteMachineValue(kKey, VORN_TEXT("Lib"), kRegSz, text, sizeof text));
    ASSERT_TRUE(WriteMachineValue(kKey, VORN_TEXT("Version"), kRegDword, &number, sizeof number));
    // Writing a value that already exists must succeed too.
    ASSERT_TRUE(WriteMachineValue(kKey, VORN_TEXT("Version"), kRegDword, &number, sizeof number));

    RegistryKey key = nullptr;
    ASSERT_TRUE(OpenMachineKey(VORN_TEXT("software\\vornregistrytest"), &key));
    VornCom::VornChar read[32] = {};
    uint32_t type = 0;
    // Goes in as the buffer's capacity and comes back as the size of the stored value.
    uint32_t size = sizeof read;
    ASSERT_TRUE(QueryValue(key, VORN_TEXT("LIB"), &type, read, &size));
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(std::memcmp(read, text, sizeof text), 0);
    uint32_t readNumber = 0;
    size = sizeof readNumber;
    ASSERT_TRUE(QueryValue(key, VORN_TEXT("version"), &type, &readNumber, &size));
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(readNumber, number);
    CloseKey(key);

    EXPECT_TRUE(DeleteMachineKey(kKey));
    EXPECT_FALSE(OpenMachineKey(kKey, &key));
}

}  // namespace
}  // namespace VornTest
