#include <gtest/gtest.h>

#include <string>

#include "component/AutoCleaner.h"
#include "tests/support/AllocationFailure.h"

namespace VornMultiZodivEruverter {
namespace {

// Appends its name to a shared log when released.
class LoggingObject final : public VornCom::IUnknown {
public:
    LoggingObject(std::string& log, char name) : m_log(log), m_name(name) {}
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENotImpl; }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override {
        m_log += m_name;
        return --m_refs;
    }
    uint32_t m_refs = 1;

private:
    std::string& m_log;
    char m_name;
};

TEST(AutoCleaner, ReleasesEachObjectOnceMostRecentFirst) {
    std::string log;
    LoggingObject a(log, 'a');
    LoggingObject b(log, 'b');
    {
        CAutoCleaner cleaner;
        cleaner.AddObject(&a);
        cleaner.AddObject(nullptr);
        cleaner.AddObject(&b);
        EXPECT_EQ(log, "");
    }
    EXPECT_EQ(log, "ba");
    EXPECT_EQ(a.m_refs, 0u);
    EXPECT_EQ(b.m_refs, 0u);
}

// Without a node the item is not registered: the caller keeps it, and the
// items registered before are still released.
TEST(AutoCleaner, AnItemWithoutANodeStaysTheCallers) {
    std::string log;
    LoggingObject a(log, 'a');
    LoggingObject b(log, 'b');
    uint8_t* block = new uint8_t[4];
    {
        CAutoCleaner cleaner;
        EXPECT_TRUE(cleaner.AddObject(&a));
        EXPECT_TRUE(cleaner.AddObject(nullptr));
        {
            VornTest::ScopedNthNothrowFailure failure(1);
            EXPECT_FALSE(cleaner.AddObject(&b));
            EXPECT_TRUE(failure.Refused());
        }
        {
            VornTest::ScopedNthNothrowFailure failure(1);
            EXPECT_FALSE(cleaner.AddBlock(block));
        }
    }
    EXPECT_EQ(log, "a");
    EXPECT_EQ(b.m_refs, 1u);
    delete[] block;
}

TEST(AutoCleaner, ExplicitCleanupEmptiesTheRegister) {
    std::string log;
    LoggingObject a(log, 'a');
    CAutoCleaner cleaner;
    cleaner.AddObject(&a);
    cleaner.ReleaseObjects();
    cleaner.ReleaseObjects();
    EXPECT_EQ(log, "a");
    cleaner.AddBlock(new uint8_t[16]);
    cleaner.AddFile(std::tmpfile());
    // The destructor frees the block and closes the file; the sanitizer build
    // reports a leak otherwise.
}

}  // namespace
}  // namespace VornMultiZodivEruverter
