// Class and interface identifiers of the component. These values are
// published: they never change.
#ifndef VORN_IDENTIFIERS_H
#define VORN_IDENTIFIERS_H

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

using VornCom::CLSID;
using VornCom::IID;

constexpr CLSID CLSID_VornContentFinder = {0x90BBF08D, 0x3699, 0x4A55, {0x80, 0x58, 0xB4, 0xFF, 0x7E, 0x7F, 0x76, 0x0D}};
constexpr CLSID CLSID_VornContentAnalyzer = {0xC8C2C116, 0x3B0A, 0x4386, {0x91, 0xCD, 0x5E, 0xE7, 0xB1, 0xE5, 0xA5, 0x9B}};
// Also the interface identifier of IVornBeatDetector.
constexpr CLSID CLSID_VornBeatDetector = {0x4B9E76FC, 0x0DAA, 0x48F9, {0x90, 0xE3, 0x70, 0xCF, 0xCB, 0x73, 0x1D, 0x45}};

}  // namespace VornMultiZodivEruverter

#endif
