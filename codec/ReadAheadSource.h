// A source that reads ahead: it wraps an IConvertSource and pulls its
// samples on a thread of its own into a bounded queue, so that the decoding
// of the next samples overlaps with the reader's work on the current one.
// The reader drives it from one thread, as it would drive the wrapped
// source; every slot gives what the wrapped source gives, in the same
// order. Calls into the wrapped source are serialised.
#ifndef VORN_CODEC_CODECREADAHEAD_H
#define VORN_CODEC_CODECREADAHEAD_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "component/RefCounted.h"
#include "VornConvert.h"

namespace VornMultiZodivEruverter {

// QueryInterface answers IID_IUnknown only (null in *out otherwise). The
// count is atomic: the reading thread and the reader share the object.
class CVornReadAheadSource final
    : public CRefCounted<IConvertSource, QueryTable<UnknownOnly, OnRefusal::ClearOut>, ReleaseAt::Zero,
                         std::atomic<int32_t>> {
public:
    // Takes a reference on `inner` (not null) and holds at most `depth`
    // samples (at least 1) read ahead. The object starts with one reference.
    CVornReadAheadSource(IConvertSource* inner, size_t depth);
    CVornReadAheadSource(const CVornReadAheadSource&) = delete;
    CVornReadAheadSource& operator=(const CVornReadAheadSource&) = delete;

    const VornCom::AM_MEDIA_TYPE* GetMediaType() override;
    IZulError* GetWaveFormat(void* destination, int32_t size) override;
    // Ends the reading ahead, releases what was read, seeks the wrapped
    // source and, when that succeeded, reads ahead from the new position.
    IZulError* Seek(int64_t start) override;
    // Ends the reading ahead, releases what was read and stops the wrapped
    // source; until the next Seek, GetNextSample asks the wrapped source
    // directly.
    void Stop() override;
    // The wrapped source's next sample (one reference for the caller), null
    // at its end. Reads ahead from the first call on.
    IConvertSample* GetNextSample() override;
    int64_t GetDuration() override;
    int32_t IsUncompressed() override;

private:
    ~CVornReadAheadSource() override;
    void StartReading();
    // Joins the thread and releases the samples it queued; idle afterwards.
    void StopReading();
    void ReadAhead();

    IConvertSource* const m_inner;
    const size_t m_depth;
    const size_t m_wakeBatch;  // queued samples that wake a waiting reader
    std::mutex m_innerMutex;  // held around every call into m_inner

    std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_changed;
    std::deque<IConvertSample*> m_queue;
    bool m_ended = false;  // the wrapped source gave null
    bool m_quit = false;   // the thread is asked to end
    std::thread m_thread;

    // Reader's side only.
    bool m_direct = false;    // after Stop, until the next Seek
    bool m_noThread = false;  // no thread could be started: every call is direct
};

}  // namespace VornMultiZodivEruverter

#endif
