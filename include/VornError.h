// The error object returned by the operations of the finder, the beat
// detector and the converter library. A null error object means success.
#ifndef VORN_ERROR_H
#define VORN_ERROR_H

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

using VornCom::VornChar;

// Every error object carries one of these codes.
enum ErrorCode : int32_t {
    ErrInvalidArgument = 1,   // an argument, a list or a stream format the operation cannot work with
    ErrInvalidState = 2,      // the object is not in a state that allows the operation
    ErrNoResource = 6,        // an object, buffer or list could not be created or filled
    ErrExternalFailure = 14,  // the media conversion library or a file write failed
    ErrUserBreak = 15,        // the host's progress callback asked to stop
};

// Not reference counted: an error object has exactly one owner at a time,
// which either hands it on unchanged or disposes of it with Release().
//
// Slot order: GetCode, GetSource, GetMessage, GetInnerError, Release, then the
// virtual destructor. Under the Itanium C++ ABI the destructor occupies two
// slots (complete and deleting destructor) at the end; the declared order of
// the other slots is unchanged.
class IZulError {
public:
    virtual int32_t GetCode() = 0;
    // Qualified name of the failing operation ("CVornContentFinder::AudioScan"), or null.
    virtual const VornChar* GetSource() = 0;
    // Short message ("null pointer argument"), or null.
    virtual const VornChar* GetMessage() = 0;
    virtual IZulError* GetInnerError() = 0;
    // Destroys the error object at once.
    virtual void Release() = 0;

protected:
    virtual ~IZulError() = default;
};

}  // namespace VornMultiZodivEruverter

#endif
