// A host built against an installed Vorn: links the component, loads the
// media conversion library by name and runs the content finder's audio
// framework on the file it is given. Prints one line per content segment.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "VornCodec.h"
#include "VornComponent.h"

using namespace VornMultiZodivEruverter;

// The exit code tells how far the run came: 2 for wrong usage, 4 when a library or object cannot
// be had, 3 when the file does not open, 1 when the analysis fails and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    // RTLD_NOW makes unresolved symbols fail here and not at a later call. RTLD_LOCAL keeps the
    // library's CreateObject apart from the component's function of the same name, which is linked
    // in and called below.
    void* codec = dlopen(kVornCodecLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!codec) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 4;
    }
    auto codecFactory = reinterpret_cast<VornCodecCreateObjectFn>(dlsym(codec, "CreateObject"));
    void* object = nullptr;
    if (!codecFactory || codecFactory(&CLSID_VornConvertManager, &object) != VornCom::kSOk) return 4;
    auto* manager = static_cast<IConvertManager*>(object);
    void* ex5 = nullptr;
    // The result is judged by the pointer, which stays null if the interface is not there. The
    // reference it holds is separate, so manager can be released at once.
    manager->QueryInterface(IID_IConvertManagerEx5, &ex5);
    manager->Release();
    if (!ex5) return 4;
    auto* opener = static_cast<IConvertManagerEx5*>(ex5);

    const std::string path = argv[1];
    const std::u16string wide(path.begin(), path.end());
    IConvertSource* source = nullptr;
    // A call that fails returns an error object, which the caller must release; null means
    // success.
    if (IZulError* error = opener->OpenSource(wide.c_str(), kVornCodecAudio, &source, 0)) {
        error->Release();
        opener->Release();
        return 3;
    }

    IVornContentFinder* finder = nullptr;
    if (CreateObject(&CLSID_VornContentFinder, reinterpret_cast<void**>(&finder)) != VornCom::kSOk) return 4;
    int status = 1;
    IZulError* error = finder->SetFramework(FrameworkAudio);
    // Covers the first hour at most: 3600 s in units of 100 nanoseconds. Each step runs only if
    // the one before gave no error, so content is used only when all three succeeded.
    if (!error) error = finder->AnalyzeContent(source, source, 0, 3600LL * 10000000, 0, nullptr);
    IVornContentList* content = nullptr;
    if (!error) error = finder->GetContent(finder->GetDefaultParameter(), 2, &content);
    if (error) {
        error->Release();
    } else {
        for (int32_t i = 0; i < content->GetCount(); ++i) {
            ContentSegment segment;
            content->GetAt(i, &segment);
            std::printf("%.3f %.3f %.2f\n", segment.start / 1e7, segment.end / 1e7, segment.value);
        }
        content->Release();
        status = 0;
    }
    finder->Release();
    source->Release();
    opener->Release();
    return status;
}
