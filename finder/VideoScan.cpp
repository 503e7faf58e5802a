#include "finder/VideoScan.h"

#include <vector>

#include "finder/ContinuityPredictionError.h"
#include "platform/TimeMath.h"
#include "dsp/SumBytes.h"
#include "component/SamplePump.h"
#include "component/Timer.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kSource = VORN_TEXT("CVornContentFinder::VideoScan");
// The continuity error of a boundary is predicted from this many pictures on
// either side of it; the records nearer the ends keep 0.
constexpr int32_t kContinuityReach = 3;

// Asked before each pull; the first picture ending past the end is still
// measured; a picture without times or data is recorded all the same.
CSamplePump::Settings PumpSettings() {
    CSamplePump::Settings settings = {kSource, VORN_TEXT("user break")};
    settings.regionEnd = CSamplePump::RegionEnd::StopPastEnd;
    settings.timeFailure = CSamplePump::ReadFailure::Ignore;
    settings.dataFailure = CSamplePump::ReadFailure::Ignore;
    return settings;
}

// The mean of every byte the picture delivers, from an exact 64-bit sum.
double PictureMean(const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return 0.0;
    return static_cast<double>(SumBytesWide(data, length)) / length;
}

// Continuity error of every boundary with three pictures before it and three
// from it on; the first and last three records keep 0.
void ComputeContinuity(CVornList& list) {
    const int32_t count = list.GetCount();
    if (count < 2 * kContinuityReach + 1) return;
    std::vector<RawVideoRecord> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (!list.GetAt(i, &records[i], sizeof(RawVideoRecord))) records[i] = RawVideoRecord();
    }
    for (int32_t i = kContinuityReach; i <= count - kContinuityReach - 1; ++i) {
        records[i].continuityError =
            ContinuityPredictionError(records[i - 3].mean, records[i - 2].mean, records[i - 1].mean, records[i].mean,
                                      records[i + 1].mean, records[i + 2].mean);
        list.SetAt(i, &records[i], sizeof(RawVideoRecord));
    }
}

// One record per picture: its time and mean.
class CPictureMeanSink final : public CSamplePump::Sink {
public:
    CPictureMeanSink(CVornList& records, int64_t start, int64_t range)
        : m_records(records), m_start(start), m_range(range) {
        m_timer.Start();
    }

    bool Consume(const uint8_t* data, int32_t length, int64_t pictureStart, int64_t) override {
        RawVideoRecord record;
        record.time = TimeSum(m_start, pictureStart);
        record.mean = PictureMean(data, length);
        record.continuityError = 0.0;
        m_records.Append(&record, sizeof record);
        return true;
    }

    int32_t ProgressPosition(int64_t pictureStart) override {
        return VornMultiZodivEruverter::ProgressPosition(pictureStart, m_range);
    }

    void ReportProgress(IProgressCallback* progress, int32_t position, int64_t) override {
        const double fraction = position / static_cast<double>(CSamplePump::kPerMille);
        CSamplePump::ReportWithEstimate(progress, position, fraction, &m_timer);
    }

private:
    CVornList& m_records;
    int64_t m_start;
    int64_t m_range;
    CTimer m_timer;
};

}  // namespace

IZulError* VideoScan(IConvertSource* source, int64_t start, int64_t end, CVornList* rawList,
                     IProgressCallback* progress) {
    if (!source || !rawList) return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("null pointer argument"));
    if (rawList->GetRecordSize() != static_cast<int32_t>(sizeof(RawVideoRecord))) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("invalid video list size"));
    }
    rawList->Clear();
    const int64_t range = TimeSpan(start, end);
    if (IZulError* seekError = source->Seek(start)) return seekError;

    CPictureMeanSink sink(*rawList, start, range);
    CSamplePump pump(PumpSettings(), source, progress);
    IZulError* result = pump.Run(range, sink);
    rawList->BuildIndex();
    ComputeContinuity(*rawList);
    return result;
}

}  // namespace VornMultiZodivEruverter
