// kVornCodecHostSource: the manager hands the host's own source back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/FakeSource.h"
#include "VornCodec.h"

namespace VornTest {
namespace {

TEST(CodecHostSource, OpenSourceHandsTheHostsSourceBackWithAReference) {
    void* module = dlopen(VORN_CODEC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto create = reinterpret_cast<VornCodecCreateObjectFn>(dlsym(module, "CreateObject"));
    ASSERT_NE(create, nullptr);
    void* object = nullptr;
    ASSERT_EQ(create(&CLSID_VornConvertManager, &object), VornCom::kSOk);
    auto* manager = static_cast<IConvertManager*>(object);
    void* ex5 = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IConvertManagerEx5, &ex5), VornCom::kSOk);
    manager->Release();
    auto* opener = static_cast<IConvertManagerEx5*>(ex5);

    FakeSource host;
    // The stream and read-ahead bits do not matter: nothing is opened or wrapped.
    for (const uint32_t option : {uint32_t{kVornCodecHostSource}, uint32_t{kVornCodecHostSource | kVornCodecVideo},
                                  uint32_t{kVornCodecHostSource | kVornCodecReadAhead}}) {
        SCOPED_TRACE(option);
        IConvertSource* out = nullptr;
        EXPECT_EQ(opener->OpenSource(&host, option, &out, 0), nullptr);
        EXPECT_EQ(out, &host);
        EXPECT_EQ(host.References(), 2);
        if (out) out->Release();
    }
    EXPECT_EQ(host.References(), 1);
    // Without a source there is nothing to hand back.
    IConvertSource* out = nullptr;
    IZulError* error = opener->OpenSource(nullptr, kVornCodecHostSource, &out, 0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetCode(), ErrInvalidArgument);
    error->Release();
    EXPECT_EQ(out, nullptr);
    opener->Release();
    dlclose(module);
}

}  // namespace
}  // namespace VornTest
