// Finding and loading the host's media conversion library.
#ifndef VORN_CONVERTER_ZULLOADER_H
#define VORN_CONVERTER_ZULLOADER_H

#include "platform/DynamicLibrary.h"

namespace VornMultiZodivEruverter {

class CZulLoader {
public:
    virtual ~CZulLoader() = default;

    // Attempt 0: the library's bare file name along the system's library
    // search path. Attempt 1: the folder named by the string value "Lib" of
    // the machine key "SOFTWARE\quarn\shared" (REG_SZ only). Null when the
    // attempt finds nothing loadable, and for any other attempt number.
    VornPlatform::ModuleHandle LoadModule(int attempt);
};

}  // namespace VornMultiZodivEruverter

#endif
