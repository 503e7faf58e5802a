/*
 * Checks that loading a module and looking up a symbol report failure as null, for null arguments
 * as well as absent names.
 */
#include <gtest/gtest.h>

#include "tests/support/CodecFolder.h"
#include "platform/DynamicLibrary.h"

namespace VornTest {
namespace {

using namespace VornPlatform;

TEST(DynamicLibrary, MissingLibrariesAndSymbolsGiveNull) {
    EXPECT_EQ(LoadModule(nullptr), nullptr);
    EXPECT_EQ(LoadModule(FromUtf8(CodecFolder("none") + "/" + ToUtf8(kConverterLibraryName)).c_str()), nullptr);
    EXPECT_EQ(FindSymbol(nullptr, "CreateObject"), nullptr);
    UnloadModule(nullptr);

    // This library loads but lacks CreateObject. Finding GetInterfaceVersion first shows that the
    // handle works and only the name is missing.
    ModuleHandle module = LoadModule(FromUtf8(CodecFolder("nocreate") + "/" + ToUtf8(kConverterLibraryName)).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindSymbol(module, "GetInterfaceVersion"), nullptr);
    EXPECT_EQ(FindSymbol(module, "CreateObject"), nullptr);
    EXPECT_EQ(FindSymbol(module, nullptr), nullptr);
    UnloadModule(module);
}

}  // namespace
}  // namespace VornTest
