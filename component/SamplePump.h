// The loop every scan of a source runs: pull a sample, read its times, test
// them against the region's end, hand its data on, release it, ask whether
// to stop and report progress. The scans differ only in their Settings.
#ifndef VORN_COMPONENT_SAMPLEPUMP_H
#define VORN_COMPONENT_SAMPLEPUMP_H

#include <cstdint>

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CTimer;

class CSamplePump {
public:
    // When the progress callback is asked whether to stop.
    enum class BreakQuery {
        BeforeEachPull,  // before every pull; the pull that ends the scan is not followed by one
        AfterEachPull,   // after every pull, the null one and the one past the region's end included
    };
    // Which sample ends the region (times relative to the seek position).
    enum class RegionEnd {
        StartPastEnd,     // start > region end
        StopPastEnd,      // stop > region end
        StopAtOrPastEnd,  // stop >= region end
    };
    // What a failing GetTime or GetData of a sample does.
    enum class ReadFailure {
        Fail,        // the pump ends with the sample's error object
        End,         // the error object is released and the pump ends without error
        Ignore,      // the error object is released; the sample goes on with zero times or no data
        KeepTimes,   // GetTime only: released; the sample goes on with the times of the one before
    };
    // When progress goes out.
    enum class Progress {
        EverySample,             // each sample with its times, before its data is read
        ChangedAboveZero,        // as above, when the position changed and is above 0
        ChangedAfterBreakQuery,  // after every break query when the position changed, 0 included;
                                 // a pull without times keeps the last position (0 at first)
    };

    // A scan states where it differs from these defaults.
    struct Settings {
        const VornChar* breakSource;   // of the user-break error
        const VornChar* breakMessage;
        BreakQuery breakQuery = BreakQuery::BeforeEachPull;
        RegionEnd regionEnd = RegionEnd::StartPastEnd;
        bool consumeEndSample = true;     // the sample that ends the region is still consumed
        bool skipNegativeStarts = false;  // samples starting before the seek position are not read
        ReadFailure timeFailure = ReadFailure::Fail;
        ReadFailure dataFailure = ReadFailure::Fail;
        Progress progress = Progress::ChangedAboveZero;
    };

    // Progress in thousandths with the total and remaining time estimated
    // from the time `timer` has run so far (0 without a timer).
    static constexpr int32_t kPerMille = 1000;
    static void ReportWithEstimate(IProgressCallback* progress, int32_t position, double fraction,
                                   const CTimer* timer);

    // What a scan does with the samples.
    class Sink {
    public:
        // Takes one sample's data (null or short when the sample delivers
        // none); false ends the pump after this sample, without error.
        virtual bool Consume(const uint8_t* data, int32_t length, int64_t start, int64_t stop) = 0;
        // The progress position of a sample starting at `start`.
        virtual int32_t ProgressPosition(int64_t start) = 0;
        virtual void ReportProgress(IProgressCallback* progress, int32_t position, int64_t start) = 0;

    protected:
        ~Sink() = default;
    };

    // `progress` may be null: then there are no break queries and no reports.
    CSamplePump(const Settings& settings, IConvertSource* source, IProgressCallback* progress)
        : m_settings(settings), m_source(source), m_progress(progress) {}

    // Pulls from the source's current position until a null sample, the
    // sample that ends the region at `regionEnd` (relative to the seek
    // position), a failure or a break, then stops the source. Every sample
    // is released. Returns null, a sample's own error object (Fail) or an
    // error of ErrUserBreak with the settings' source and message.
    IZulError* Run(int64_t regionEnd, Sink& sink);

    // The times of the last sample whose times were read (0 before any).
    int64_t LastStart() const { return m_start; }
    int64_t LastStop() const { return m_stop; }

private:
    enum class Step { Next, End, Fail };

    Step PumpSample(IConvertSample* sample, int64_t regionEnd, Sink& sink, IZulError** error);
    Step ReadTimes(IConvertSample* sample, IZulError** error);
    bool PastRegionEnd(int64_t regionEnd) const;
    void ReportAfterTimes(Sink& sink);
    bool UserBreak() const { return m_progress && m_progress->IsUserBreak(); }

    Settings m_settings;
    IConvertSource* m_source;
    IProgressCallback* m_progress;
    int64_t m_start = 0;
    int64_t m_stop = 0;
    int32_t m_position = 0;
    int32_t m_lastPosition = -1;
};

}  // namespace VornMultiZodivEruverter

#endif
