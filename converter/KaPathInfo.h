// The folder of the conversion library as the registry names it.
#ifndef VORN_CONVERTER_KAPATHINFO_H
#define VORN_CONVERTER_KAPATHINFO_H

#include <cstring>

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

class CKaPathInfo {
public:
    static constexpr int kCapacity = 260;  // UTF-16 units, terminator included

    CKaPathInfo() { std::memset(path, 0, sizeof path); }
    virtual ~CKaPathInfo() = default;

    VornCom::VornChar path[kCapacity];
};

}  // namespace VornMultiZodivEruverter

#endif
