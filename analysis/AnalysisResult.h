// What one analysis pass found: the lists of the component's objects as
// plain records (times in 100 ns, see analysis/Records.h). Writers turn an
// AnalysisResult into JSON, CSV, EDL, chapters, tables and timelines; a
// stage adds its own list here and a section to each writer.
#ifndef VORN_ANALYSIS_ANALYSISRESULT_H
#define VORN_ANALYSIS_ANALYSISRESULT_H

#include <string>
#include <vector>

#include "analysis/Records.h"
#include "analysis/beats/BeatRecords.h"
#include "analysis/breaks/BreakResult.h"
#include "analysis/shots/ShotRecords.h"

namespace vorn::analysis {

// A span with a value: the finder's and the content detector's rating
// (0.25 advertising, 0.5 clip, 1.0 programme).
struct RatedSpan {
    Hns start = 0;
    Hns end = 0;
    double rating = 0.0;
};

// One raw audio record of the finder's audio-video scan, as its WriteState
// prints it (times and values rounded to milliseconds and thousandths).
struct FinderRecord {
    Hns time = 0;
    double level = 0.0;
    double videoValue = 0.0;
    double auxValue = 0.0;
    double score = 0.0;
};

struct BlackScene {
    Hns start = 0;
    Hns end = 0;
    double luminance = 0.0;  // mean luminance of the run
};

// A scene; returning scenes share their identifier.
struct Scene {
    Hns start = 0;
    Hns end = 0;
    int id = 0;
};

struct TempoSegment {
    Hns start = 0;
    Hns end = 0;
    double bpm = 0.0;
};

struct Beat {
    Hns time = 0;
    double strength = 0.0;
};

// The parameter each list was made with.
struct AnalysisParameters {
    double finderSensitivity = 0.0;
    int finderMode = 2;
    double blackThreshold = 0.0;
    double sceneThreshold = 0.0;
    double contentSensitivity = 0.0;
    double beatSensitivity = 0.0;
};

struct StreamFormats {
    int width = 0;
    int height = 0;
    Hns frameHns = 0;  // average time per picture
    int channels = 0;
    int sampleRate = 0;
};

// The settings of the stages that a user sets, as they were used.
struct StageParameters {
    double tempoMinBpm = 0.0;
    double tempoMaxBpm = 0.0;
    double minSpot = 0.0;
    double maxSpot = 0.0;
    double minBreak = 0.0;
};

// The lists of the analysis layer's stages (analysis/stages/StageSet.h);
// present is false when the stages did not run (a raw pass).
struct StageResults {
    bool present = false;
    StageParameters parameters;
    beats::BeatResult beats;  // tempo segments and beats
    ShotResult shots;         // cuts and shots
    breaks::BreakResult breaks;  // breaks, spots, programme
};

struct AnalysisResult {
    std::string file;
    Span region;  // the analysed part of the recording
    StreamFormats formats;
    // The recording has no audio stream: its objects heard silence instead.
    bool silentAudio = false;
    AnalysisParameters parameters;
    std::vector<RatedSpan> segments;          // the content finder's
    std::vector<FinderRecord> finderRecords;  // the content finder's raw audio records
    std::vector<BlackScene> blackScenes;
    std::vector<Scene> scenes;
    std::vector<RatedSpan> contentSegments;  // the content detector's
    std::vector<TempoSegment> tempoSegments;
    std::vector<Beat> beats;
    StageResults stages;
};

}  // namespace vorn::analysis

#endif
