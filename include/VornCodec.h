// The media conversion library "libuVornCodec.so": decodes media files with
// FFmpeg and hands the component (and any host) decoded samples through the
// interfaces of VornConvert.h. Linux only.
//
// Exports, C linkage and calling convention:
//   int32_t GetInterfaceVersion();   // kConverterInterfaceVersion (279)
//   HResult CreateObject(const CLSID* classId, void** object);
// CreateObject with CLSID_VornConvertManager stores an IConvertManager with
// one reference and returns kSOk; kEInvalidArg for a null argument (nothing
// written), kENoInterface for any other class (*object set to null).
// QueryInterface of the manager with IID_IConvertManagerEx5 gives the
// interface whose OpenSource opens a file:
//
//   source  the file path, a zero-terminated UTF-16 string (const VornChar*)
//   option  kVornCodecAudio or kVornCodecVideo: which stream of the file,
//           with kVornCodecReadAhead added for a source that decodes on a
//           thread of its own, a few samples ahead of its reader, and
//           kVornCodecAllowReferences for a file that may name others
//   out     the new IConvertSource, one reference for the caller
//
// Only local files are read (FFmpeg's "file" protocol; nested opens are held
// to it too). Without kVornCodecAllowReferences only formats that read
// nothing but the file itself are opened: a playlist (HLS, DASH), a
// concatenation list, an image sequence by pattern and the like are refused
// before anything they name is opened, and references of MP4 and QuickTime
// files to other files are never followed.
//
// With kVornCodecHostSource, source is instead an IConvertSource* of the
// host's (not null): OpenSource opens no file and hands that very object
// back in *out with one more reference, the stream bits of the option
// ignored. A host thus lets a component that opens its sources itself (the
// beat detector) read samples the host already decodes, e.g. a replay of
// one decoding shared with other readers.
//
// It returns null or an error object (code ErrInvalidArgument for a null
// argument, an unknown option or a file without the asked stream,
// ErrInvalidArgument too for a refused file, its message beginning
// "refused '<path>': " and saying why, ErrExternalFailure for a file that
// cannot be opened or decoded); *out is null after a failure.
//
// Sources deliver:
//   audio  interleaved signed 16-bit PCM at the stream's own rate and channel
//          count; GetWaveFormat copies an 18-byte WAVEFORMATEX (PCM tag 1).
//   video  YV12 pictures (Y plane, then V, then U, each (width + 1) / 2 wide
//          and (height + 1) / 2 high, no row padding); GetWaveFormat copies a
//          112-byte VIDEOINFOHEADER2 (width, height, average time per frame,
//          picture aspect ratio, compression kFourccYV12).
// GetMediaType gives the major type MEDIATYPE_Audio or MEDIATYPE_Video.
// Times are 100-ns units. Seek(t) takes t from the container's start, which
// is the same origin for the audio and the video source of one file; sample
// times are relative to t. Seek is exact: the first audio sample starts at
// t (rounded up to the next sample), the first picture is the first one
// that starts at or after t. Before the first Seek a source reads from the
// container's start. Stop ends the delivery until the next Seek.
// A read-ahead source delivers the same samples, decoding up to eight ahead
// of its reader from the first Seek or GetNextSample on.
// A decoding failure that ends the stream arrives as a sample whose GetTime
// and GetData return an error object; GetNextSample gives null after it.
// QueryInterface of a source answers only IID_IUnknown: a source offers no
// filter graph, so a component cannot extend its end.
#ifndef VORN_CODEC_H
#define VORN_CODEC_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

// Option words of IConvertManagerEx5::OpenSource.
enum VornCodecOption : uint32_t {
    kVornCodecAudio = 0,  // the file's best audio stream
    kVornCodecVideo = 1,  // the file's best video stream (cover pictures are not video)
    kVornCodecReadAhead = 0x10,  // added to either: decoding on a thread of the source's
    // Added to either: also formats that open other local files named
    // inside the file (playlists, concatenation lists, image sequences).
    kVornCodecAllowReferences = 0x20,
    kVornCodecHostSource = 0x40,  // source is the host's IConvertSource*, handed back as it is
};

// The file name the component's loader looks for.
constexpr const char kVornCodecLibraryName[] = "libuVornCodec.so";

typedef int32_t (*VornCodecInterfaceVersionFn)();
typedef VornCom::HResult (*VornCodecCreateObjectFn)(const VornCom::CLSID* classId, void** object);

}  // namespace VornMultiZodivEruverter

#endif
