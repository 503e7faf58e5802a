// The converter tool and its loader, with the test libraries reached through
// the registry folder (nothing lies on the library search path here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CodecFolder.h"
#include "converter/KaConTool.h"
#include "converter/ZulLoader.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

const std::string kLoadLine = "Load Dll [" + VornPlatform::ToUtf8(VornPlatform::kConverterLibraryName) + "]";

// Manager and module have to vanish together: a module left without a manager would mean that a
// failed load kept its library.
void ExpectEmpty(const CKaConTool& tool) {
    EXPECT_EQ(tool.Manager(), nullptr);
    EXPECT_EQ(tool.Module(), nullptr);
}

TEST(ConverterTool, QueryInterfaceIsNotImplementedForAnyIdentifier) {
    CKaConTool tool;
    // Starts as a known non-null value, so the check after the two queries shows that a refused
    // query leaves the caller's pointer untouched.
    void* out = &tool;
    EXPECT_EQ(tool.QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENotImpl);
    EXPECT_EQ(tool.QueryInterface(IID_IConvertManagerEx5, &out), VornCom::kENotImpl);
    EXPECT_EQ(out, &tool);
    // The tool starts with one reference. The pair goes to 2 and back to 1, so the count does not
    // reach zero for an object that lives on the stack.
    EXPECT_EQ(tool.AddRef(), 2u);
    EXPECT_EQ(tool.Release(), 1u);
}

struct VariantCase {
    const char* variant;
    bool loads;
    std::vector<std::string> messages;  // after the load line
};

TEST(ConverterTool, LoadsOnlyACompleteLibraryOfInterfaceVersion279) {
    const VariantCase cases[] = {
        {"pcm", true, {"manager ready"}},
        {"noex5", true, {"manager ready"}},
        {"version278", false, {"Invalid interface version: 279 / 278 \n"}},
        {"noversion", false, {"cannot get proc address"}},
        {"nocreate", false, {"cannot get create object pointer \n"}},
        {"createfails", false, {"Cannot create convert manager\n"}},
        // Its CreateObject stores an object whose every use aborts.
        {"createstores", false, {"Cannot create convert manager\n"}},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.variant);
        RegistryFolder folder(CodecFolder(c.variant));
        // Declared outside the tool's scope, because the tool holds a reference to the sink until
        // it is destroyed. The count of 1 checked after that scope shows that this reference was
        // given back.
        RecordingSink sink;
        {
            CKaConTool tool;
            tool.SetMessageSink(&sink);
            EXPECT_EQ(tool.Load(), c.loads);
            std::vector<std::string> expected{kLoadLine};
            // Messages are compared as one whole list, so an additional, absent or reordered
            // message fails the case as well.
            expected.insert(expected.end(), c.messages.begin(), c.messages.end());
            EXPECT_EQ(sink.messages, expected);
            if (c.loads) {
                EXPECT_NE(tool.Manager(), nullptr);
                EXPECT_EQ(CodecVariant(tool.Module()), c.variant);
            } else {
                ExpectEmpty(tool);
            }
        }
        EXPECT_EQ(sink.references, 1u);
    }
}

TEST(ConverterTool, SecondLoadReleasesTheManagerBeforeUnloadingTheLibrary) {
    RegistryFolder folder(CodecFolder("pcm"));
    // Both recorders outlive the tool, since the library still reports to the second one while the
    // tool's destructor runs.
    CodecEvents first;
    CodecEvents second;
    {
        CKaConTool tool;
        ASSERT_TRUE(tool.Load());
        ASSERT_TRUE(first.Attach(tool.Module()));
        ASSERT_TRUE(tool.Load());
        EXPECT_EQ(first.events, (std::vector<std::string>{"manager released", "unloaded"}));
        EXPECT_NE(tool.Manager(), nullptr);
        // The observer is stored inside the library and goes with it when it is unloaded, so the
        // newly loaded library needs its own Attach.
        ASSERT_TRUE(second.Attach(tool.Module()));
    }
    EXPECT_EQ(second.events, (std::vector<std::string>{"manager released", "unloaded"}));
}

TEST(ConverterTool, FailedLoadAfterSuccessLeavesNothingBehind) {
    CodecEvents events;
    CKaConTool tool;
    {
        // The folder setting is confined to this block. The Load after it has to fail, yet it must
        // still release the manager and the library of the first one.
        RegistryFolder folder(CodecFolder("pcm"));
        ASSERT_TRUE(tool.Load());
        ASSERT_TRUE(events.Attach(tool.Module()));
    }
    EXPECT_FALSE(tool.Load());
    EXPECT_EQ(events.events, (std::vector<std::string>{"manager released", "unloaded"}));
    ExpectEmpty(tool);
}

TEST(ConverterLoader, RegistryAttemptRefusesWhatIsNotAFolderString) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*fill)();
    };
    const Case cases[] = {
        {"no key", [] {}},
        {"no Lib value",
         [] { RegistryFolder::SetString(CodecFolder("pcm"), VornPlatform::kRegSz, VORN_TEXT("Library")); }},
        {"expandable string", [] { RegistryFolder::SetString(CodecFolder("pcm"), VornPlatform::kRegExpandSz); }},
        {"number",
         [] {
             const uint32_t value = 1;
             RegistryFolder::SetBytes(&value, sizeof value, VornPlatform::kRegDword);
         }},
        {"folder without the library", [] { RegistryFolder::SetString(VORN_TEST_CODEC_DIR); }},
        {"longer than a path", [] { RegistryFolder::SetString(CodecFolder("pcm") + std::string(300, 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the case fills in its value, so each case begins with a fresh registry
        // folder.
        RegistryFolder folder;
        c.fill();
        CZulLoader loader;
        // Attempt 1 is the registry lookup by itself; the tool below goes through its whole load
        // and must come out empty too.
        EXPECT_EQ(loader.LoadModule(1), nullptr);
        CKaConTool tool;
        EXPECT_FALSE(tool.Load());
        ExpectEmpty(tool);
    }
}

TEST(ConverterLoader, RegistryStringNeedNotCarryItsTerminator) {
    const VornPlatform::VornString wide = VornPlatform::FromUtf8(CodecFolder("pcm"));
    RegistryFolder folder;
    // size() leaves out the terminator: a path of 10 two-byte characters is stored as 20 bytes
    // instead of 22. The loader has to end the string itself.
    ASSERT_TRUE(RegistryFolder::SetBytes(wide.data(), static_cast<uint32_t>(wide.size() * sizeof(VornChar)),
                                         VornPlatform::kRegSz));
    CZulLoader loader;
    VornPlatform::ModuleHandle module = loader.LoadModule(1);
    EXPECT_EQ(CodecVariant(module), "pcm");
    VornPlatform::UnloadModule(module);
}

TEST(ConverterLoader, OnlyAttemptsZeroAndOneExist) {
    RegistryFolder folder(CodecFolder("pcm"));
    CZulLoader loader;
    // Numbers on both sides of the valid range are refused although the registry folder is good.
    // The successful attempt 1 afterwards shows that the refusals came from the number and not
    // from the folder.
    EXPECT_EQ(loader.LoadModule(2), nullptr);
    EXPECT_EQ(loader.LoadModule(-1), nullptr);
    VornPlatform::ModuleHandle module = loader.LoadModule(1);
    EXPECT_NE(module, nullptr);
    // The loader hands the module over to its caller, who has to unload it.
    VornPlatform::UnloadModule(module);
}

}  // namespace
}  // namespace VornTest
