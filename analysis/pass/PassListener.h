// What a stage of the analysis layer sees of a pass: every decoded audio
// buffer and picture of the analysed region, on a thread of the listener's
// own, fed through bounded queues from the one decoding. The calls come in
// this order: every OnAudio in time order, then every OnPicture in time
// order, then OnEnd. After a break the calls stop and OnEnd does not come.
// The records' data are valid for the duration of the call only.
#ifndef VORN_ANALYSIS_PASS_PASSLISTENER_H
#define VORN_ANALYSIS_PASS_PASSLISTENER_H

#include "analysis/Records.h"

namespace vorn::analysis {

class PassListener {
public:
    virtual ~PassListener() = default;
    virtual void OnAudio(const AudioBlock&) {}
    virtual void OnPicture(const Picture&) {}
    virtual void OnEnd() {}
};

}  // namespace vorn::analysis

#endif
