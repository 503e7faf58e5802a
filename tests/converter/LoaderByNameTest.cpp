// The loader's first attempt, the library's bare file name along the system's
// library search path. Run once for each test library variant placed on that
// path (and once with none): the variant found there decides the outcome.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/CodecFolder.h"
#include "converter/KaConTool.h"
#include "converter/ZulLoader.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// The variant on the search path, "" for none.
std::string VariantFoundByName() {
    VornPlatform::ModuleHandle module = VornPlatform::LoadModule(VornPlatform::kConverterLibraryName);
    const std::string variant = module ? CodecVariant(module) : "";
    VornPlatform::UnloadModule(module);
    return variant;
}

bool Attaches(const std::string& variant) {
    const std::map<std::string, bool> attaches = {
        {"", false},          {"pcm", true},          {"noex5", true},         {"version278", false},
        {"noversion", false}, {"nocreate", false},    {"createfails", false}, {"createstores", false},
    };
    const auto found = attaches.find(variant);
    EXPECT_NE(found, attaches.end()) << variant;
    return found != attaches.end() && found->second;
}

TEST(ConverterFoundByName, LibraryOnTheSearchPathIsUsedWhenItAttaches) {
    const std::string variant = VariantFoundByName();
    CKaConTool tool;
    EXPECT_EQ(tool.Load(), Attaches(variant)) << "found by name: " << variant;
    if (Attaches(variant)) {
        EXPECT_EQ(CodecVariant(tool.Module()), variant);
        EXPECT_NE(tool.Manager(), nullptr);
    } else {
        EXPECT_EQ(tool.Module(), nullptr);
        EXPECT_EQ(tool.Manager(), nullptr);
    }
}

TEST(ConverterFoundByName, FaultyLibraryIsUnloadedAndTheRegistryCopyIsUsed) {
    const std::string variant = VariantFoundByName();
    RegistryFolder folder(CodecFolder("pcm"));
    CodecEvents events;
    CKaConTool tool;
    ASSERT_TRUE(tool.Load()) << "found by name: " << variant;
    EXPECT_EQ(CodecVariant(tool.Module()), Attaches(variant) ? variant : "pcm");
    EXPECT_NE(tool.Manager(), nullptr);
    ASSERT_TRUE(events.Attach(tool.Module()));
    // The next Load gives the library back before it loads anything.
    EXPECT_TRUE(tool.Load());
    EXPECT_EQ(events.events, (std::vector<std::string>{"manager released", "unloaded"}));
}

}  // namespace
}  // namespace VornTest
