// Linked with vorn.lib, not loaded by hand: the import library must resolve
// the __stdcall factory of VornComponent.h to the DLL's export.
#include <cstdio>

#include "VornComponent.h"

using namespace VornMultiZodivEruverter;

int main() {
    IVornContentFinder* finder = nullptr;
    if (CreateObject(&CLSID_VornContentFinder, reinterpret_cast<void**>(&finder)) != VornCom::kSOk || !finder) {
        std::puts("CreateObject through vorn.lib failed");
        return 1;
    }
    const double parameter = finder->GetDefaultParameter();
    finder->Release();
    const VornCom::CLSID unknownClass{};
    void* none = nullptr;
    if (CreateObject(&unknownClass, &none) != VornCom::kENoInterface || none) {
        std::puts("an unknown class made an object");
        return 1;
    }
    std::printf("content finder through vorn.lib, default parameter %.2f\n", parameter);
    return 0;
}
