/*
 * Run pulls samples one by one and lets PumpSample decide, through a Step, whether to go on, end
 * quietly or fail with an error. A sample passes from ReadTimes to the progress report, the region
 * test and then, unless it is left out, the sink. The times and the last reported position are
 * members that Run does not reset, so a further Run on the same pump starts from them.
 */
#include "component/SamplePump.h"

#include "component/Timer.h"
#include "component/ZulError.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {
namespace {

constexpr double kMillisecondsPerSecond = static_cast<double>(kHnsPerSecond / kHnsPerMillisecond);

void ReleaseError(IZulError* error) {
    if (error) error->Release();
}

}  // namespace

void CSamplePump::ReportWithEstimate(IProgressCallback* progress, int32_t position, double fraction,
                                     const CTimer* timer) {
    // For example, 10 s elapsed at fraction 0.25 gives a total of 40 s and 30 s remaining. The
    // fraction is the divisor, so it must be above zero for a finite estimate.
    const double elapsed = timer ? timer->GetElapsedMs() / kMillisecondsPerSecond : 0.0;
    const double total = elapsed / fraction;
    progress->OnProgress(position, kPerMille, fraction, total, total - elapsed);
}

IZulError* CSamplePump::Run(int64_t regionEnd, Sink& sink) {
    IZulError* result = nullptr;
    for (;;) {
        if (m_settings.breakQuery == BreakQuery::BeforeEachPull && UserBreak()) {
            result = MakeError(ErrUserBreak, m_settings.breakSource, m_settings.breakMessage);
            break;
        }
        // Stays End when the source hands out no sample.
        Step step = Step::End;
        if (IConvertSample* sample = m_source->GetNextSample()) {
            step = PumpSample(sample, regionEnd, sink, &result);
            sample->Release();
        }
        // Leaves before the break query, which could otherwise overwrite the sample's error in
        // result.
        if (step == Step::Fail) break;

        if (m_settings.breakQuery == BreakQuery::AfterEachPull && UserBreak()) {
            result = MakeError(ErrUserBreak, m_settings.breakSource, m_settings.breakMessage);
            step = Step::End;
        }
        // m_lastPosition starts at -1, so a first position of 0 goes out too.
        if (m_settings.progress == Progress::ChangedAfterBreakQuery && m_progress && m_position != m_lastPosition) {
            sink.ReportProgress(m_progress, m_position, m_start);
            m_lastPosition = m_position;
        }
        if (step == Step::End) break;
    }
    m_source->Stop();
    return result;
}

CSamplePump::Step CSamplePump::PumpSample(IConvertSample* sample, int64_t regionEnd, Sink& sink, IZulError** error) {
    const Step timeStep = ReadTimes(sample, error);
    if (timeStep != Step::Next) return timeStep;
    ReportAfterTimes(sink);

    const bool endSample = PastRegionEnd(regionEnd);
    if (endSample && !m_settings.consumeEndSample) return Step::End;
    if (m_settings.skipNegativeStarts && m_start < 0) return endSample ? Step::End : Step::Next;

    uint8_t* data = nullptr;
    int32_t length = 0;
    if (IZulError* dataError = sample->GetData(&data, &length)) {
        if (m_settings.dataFailure == ReadFailure::Fail) {
            *error = dataError;
            return Step::Fail;
        }
        // Ignore goes on to the sink with whatever data and length hold: null and 0 unless GetData
        // set them.
        dataError->Release();
        if (m_settings.dataFailure == ReadFailure::End) return Step::End;
    }
    if (!sink.Consume(data, length, m_start, m_stop)) return Step::End;
    return endSample ? Step::End : Step::Next;
}

CSamplePump::Step CSamplePump::ReadTimes(IConvertSample* sample, IZulError** error) {
    if (m_settings.timeFailure == ReadFailure::KeepTimes) {
        ReleaseError(sample->GetTime(&m_start, &m_stop));
        return Step::Next;
    }
    // Read into locals, so that on Fail or End m_start and m_stop keep the times of the sample
    // before.
    int64_t start = 0;
    int64_t stop = 0;
    if (IZulError* timeError = sample->GetTime(&start, &stop)) {
        switch (m_settings.timeFailure) {
            case ReadFailure::Fail:
                *error = timeError;
                return Step::Fail;
            case ReadFailure::End:
                timeError->Release();
                return Step::End;
            default:
                timeError->Release();
                break;
        }
    }
    m_start = start;
    m_stop = stop;
    return Step::Next;
}

// With a region end of 1000, a sample from 900 to 1000 ends the region only under StopAtOrPastEnd.
bool CSamplePump::PastRegionEnd(int64_t regionEnd) const {
    switch (m_settings.regionEnd) {
        case RegionEnd::StartPastEnd:
            return m_start > regionEnd;
        case RegionEnd::StopPastEnd:
            return m_stop > regionEnd;
        case RegionEnd::StopAtOrPastEnd:
            break;
    }
    return m_stop >= regionEnd;
}

void CSamplePump::ReportAfterTimes(Sink& sink) {
    if (!m_progress) return;
    const int32_t position = sink.ProgressPosition(m_start);
    switch (m_settings.progress) {
        case Progress::EverySample:
            sink.ReportProgress(m_progress, position, m_start);
            break;
        case Progress::ChangedAboveZero:
            // Positions 0, 0, 3, 3, 5 send 3 and 5: the first 0 is remembered but not sent.
            if (position != m_lastPosition) {
                if (position > 0) sink.ReportProgress(m_progress, position, m_start);
                m_lastPosition = position;
            }
            break;
        case Progress::ChangedAfterBreakQuery:
            // Only stored here; Run sends it after the break query.
            m_position = position;
            break;
    }
}

}  // namespace VornMultiZodivEruverter
