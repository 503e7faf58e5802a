// The three IUnknown slots are called as a C host calls them: a plain
// function from the interface table, the object pointer passed as the
// explicit first argument, in the component calling convention (__stdcall on
// 32-bit Windows). A member-function convention (this in a register) or a
// caller-cleans convention breaks these calls on that platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ComponentLibrary.h"
#include "tests/support/TempDir.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

typedef VornCom::HResult(VORN_STDCALL* QueryInterfaceSlot)(void* self, const VornCom::IID* iid, void** out);
typedef uint32_t(VORN_STDCALL* CountSlot)(void* self);

struct InterfaceTable {
    QueryInterfaceSlot queryInterface;
    CountSlot addRef;
    CountSlot release;
};

const InterfaceTable& TableOf(void* object) { return **static_cast<InterfaceTable**>(object); }

TEST(CallingConvention, IUnknownSlotsTakeTheObjectAsFirstArgument) {
    ComponentLibrary library;
    ASSERT_NE(library.Factory(), nullptr) << "component library not loadable";
    void* finder = nullptr;
    ASSERT_EQ(library.Factory()(&VornMultiZodivEruverter::CLSID_VornContentFinder, &finder), VornCom::kSOk);
    const InterfaceTable& table = TableOf(finder);

    void* out = &out;
    EXPECT_EQ(table.queryInterface(finder, &VornCom::IID_IUnknown, &out), VornCom::kENotImpl);
    EXPECT_EQ(out, &out);
    // Called several times: a convention mismatch shifts the stack each time.
    EXPECT_EQ(table.addRef(finder), 2u);
    EXPECT_EQ(table.addRef(finder), 3u);
    EXPECT_EQ(table.release(finder), 2u);
    EXPECT_EQ(table.release(finder), 1u);
    // The finder still works through its C++ interface afterwards.
    auto* typed = static_cast<VornMultiZodivEruverter::IVornContentFinder*>(finder);
    EXPECT_EQ(typed->GetStateSize(), 0);
    EXPECT_EQ(table.release(finder), 0u);
}

// A host may keep the library in a folder whose name is not ASCII.
TEST(ComponentLibraryPath, LoadsFromNonAsciiFolder) {
    TempDir dir;
    const std::filesystem::path folder = dir.Path("Programme \xC3\xA4\xE6\x97\xA5\xF0\x9F\x8E\xB5");
    std::filesystem::create_directories(folder);
    const std::filesystem::path original = std::filesystem::u8path(VORN_COMPONENT_PATH);
    const std::filesystem::path copy = folder / original.filename();
    std::filesystem::copy_file(original, copy);
    {
        ComponentLibrary library(copy);
        ASSERT_NE(library.Factory(), nullptr) << "not loadable from " << copy.u8string();
        auto* finder = library.Create<VornMultiZodivEruverter::IVornContentFinder>(
            VornMultiZodivEruverter::CLSID_VornContentFinder);
        ASSERT_NE(finder, nullptr);
        EXPECT_EQ(finder->Release(), 0u);
    }
}

}  // namespace
}  // namespace VornTest
