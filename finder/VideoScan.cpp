#include "finder/VideoScan.h"

#include <vector>

#include "finder/ContinuityPredictionError.h"
#include "platform/TimeMath.h"
#include "dsp/SumBytes.h"
#include "component/Timer.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kSource = VORN_TEXT("CVornContentFinder::VideoScan");

// The mean of every byte the picture delivers, from an exact 64-bit sum.
double PictureMean(const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return 0.0;
    return static_cast<double>(SumBytesWide(data, length)) / length;
}

// Continuity error of every boundary with three pictures before it and three
// from it on; the first and last three records keep 0.
void ComputeContinuity(CVornList& list) {
    const int32_t count = list.GetCount();
    if (count < 7) return;
    std::vector<RawVideoRecord> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (!list.GetAt(i, &records[i], sizeof(RawVideoRecord))) records[i] = RawVideoRecord();
    }
    for (int32_t i = 3; i <= count - 4; ++i) {
        records[i].continuityError =
            ContinuityPredictionError(records[i - 3].mean, records[i - 2].mean, records[i - 1].mean, records[i].mean,
                                      records[i + 1].mean, records[i + 2].mean);
        list.SetAt(i, &records[i], sizeof(RawVideoRecord));
    }
}

void ReleaseUnchecked(IZulError* error) {
    if (error) error->Release();
}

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

    CTimer timer;
    timer.Start();
    IZulError* result = nullptr;
    int32_t lastProgress = -1;
    for (;;) {
        if (progress && progress->IsUserBreak()) {
            result = MakeError(ErrUserBreak, kSource, VORN_TEXT("user break"));
            break;
        }
        IConvertSample* sample = source->GetNextSample();
        if (!sample) break;

        int64_t t0 = 0;
        int64_t t1 = 0;
        ReleaseUnchecked(sample->GetTime(&t0, &t1));
        const bool lastPicture = t1 > range;

        if (progress) {
            const int32_t position = ProgressPosition(t0, range);
            if (position != lastProgress) {
                if (position > 0) {
                    const double fraction = position / 1000.0;
                    const double elapsed = timer.GetElapsedMs() / 1000.0;
                    const double total = elapsed / fraction;
                    progress->OnProgress(position, 1000, fraction, total, total - elapsed);
                }
                lastProgress = position;
            }
        }

        uint8_t* data = nullptr;
        int32_t length = 0;
        ReleaseUnchecked(sample->GetData(&data, &length));

        RawVideoRecord record;
        record.time = TimeSum(start, t0);
        record.mean = PictureMean(data, length);
        record.continuityError = 0.0;
        rawList->Append(&record, sizeof record);

        sample->Release();
        if (lastPicture) break;
    }

    source->Stop();
    rawList->BuildIndex();
    ComputeContinuity(*rawList);
    return result;
}

}  // namespace VornMultiZodivEruverter
