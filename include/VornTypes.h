// Basic types of the component's binary interface: the interface string
// type, the calling convention, result codes, 128-bit identifiers and IUnknown.
//
// Everything here is declared by the component itself so that a host needs no
// platform header; the names live in the namespace VornCom and cannot collide
// with the platform's own declarations of the same concepts.
#ifndef VORN_TYPES_H
#define VORN_TYPES_H

#include <cstdint>
#include <cstring>

// The component-object calling convention: __stdcall on 32-bit Windows,
// the platform's default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define VORN_STDCALL __stdcall
#else
#define VORN_STDCALL
#endif

// Interface strings are UTF-16: wchar_t on Windows, char16_t elsewhere.
#if defined(_WIN32)
#define VORN_TEXT(literal) L##literal
#else
#define VORN_TEXT(literal) u##literal
#endif

namespace VornCom {

#if defined(_WIN32)
typedef wchar_t VornChar;
#else
typedef char16_t VornChar;
#endif
static_assert(sizeof(VornChar) == 2, "interface strings are UTF-16");

// HRESULT-style result codes.
typedef int32_t HResult;
constexpr HResult kSOk = 0;
constexpr HResult kENotImpl = static_cast<HResult>(0x80004001u);
constexpr HResult kENoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult kEUnexpected = static_cast<HResult>(0x8000FFFFu);
constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);

// A 128-bit identifier in the usual 16-byte layout.
struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
typedef GUID IID;
typedef GUID CLSID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The three first slots of every reference-counted interface.
class IUnknown {
public:
    virtual HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) = 0;
    virtual uint32_t VORN_STDCALL AddRef() = 0;
    virtual uint32_t VORN_STDCALL Release() = 0;

protected:
    ~IUnknown() = default;
};

}  // namespace VornCom

#endif
