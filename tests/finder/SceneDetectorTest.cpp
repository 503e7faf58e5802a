#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeSource.h"
#include "finder/SceneDetector.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::Describe;

constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 16;
constexpr int64_t kFrame = 400000;  // 25 pictures per second

struct Closed {
    int32_t number;
    int64_t start;
    int64_t end;
    int32_t frames;
    double mean;
    int32_t atPicture;  // the picture whose AddFrame closed it
};

// Feeds uniform planes of the given means, one per frame time; `arm` is
// called before each picture.
template <class Arm>
std::vector<Closed> Feed(CVornSceneDetector& detector, const std::vector<double>& means, Arm arm) {
    std::vector<Closed> closed;
    std::vector<uint8_t> plane(kWidth * kHeight);
    for (size_t k = 0; k < means.size(); ++k) {
        arm(static_cast<int>(k));
        std::fill(plane.begin(), plane.end(), static_cast<uint8_t>(means[k]));
        if (detector.AddFrame(plane.data(), static_cast<int64_t>(k) * kFrame)) {
            const auto& scene = detector.GetClosedScene();
            closed.push_back({scene.number, scene.startTime, scene.endTime, scene.accumulator->FrameCount(),
                              scene.accumulator->MeanLuminance(), static_cast<int32_t>(k)});
            EXPECT_EQ(scene.accumulator->complete, 1);
            EXPECT_EQ(scene.accumulator->startTime, scene.startTime);
            EXPECT_EQ(scene.accumulator->stopTime, scene.endTime);
        }
    }
    return closed;
}

std::vector<Closed> Feed(CVornSceneDetector& detector, const std::vector<double>& means) {
    return Feed(detector, means, [](int) {});
}

std::vector<double> Repeat(double mean, int count) { return std::vector<double>(static_cast<size_t>(count), mean); }

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<double> Ramp(double from, double step, int count) {
    std::vector<double> means;
    for (int i = 0; i < count; ++i) means.push_back(from + step * i);
    return means;
}

TEST(SceneDetector, InitializeRefusesInvalidResolutions) {
    const struct {
        int32_t width;
        int32_t height;
    } refused[] = {{0, 576},       {720, 0},       {720, -576},  {-1, 1}, {65536, 65536}, {2147483647, 2},
                   {46340, 46340}, {16385, 16}, {16384, 8192}};
    for (const auto& size : refused) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        CVornSceneDetector detector;
        EXPECT_EQ(Describe(detector.Initialize(size.width, size.height)),
                  "1 CVornSceneDetector::Initialize: invalid resolution");
        const uint8_t byte = 100;
        EXPECT_FALSE(detector.AddFrame(&byte, 0));
    }
    CVornSceneDetector detector;
    EXPECT_EQ(Describe(detector.Initialize(720, 576)), "ok");
    EXPECT_EQ(detector.PixelCount(), 720 * 576);
}

TEST(SceneDetector, SteadyPicturesAndRampsOfAnySlopeDoNotBreak) {
    const std::vector<std::vector<double>> courses = {
        Repeat(100.0, 40), Ramp(20.0, 1.0, 40), Ramp(20.0, 7.0, 30), Ramp(20.0, 25.0, 10), Ramp(250.0, -23.0, 10),
        // A step of 2 stays within the allowed miss of 3.
        Join(Repeat(100.0, 20), Repeat(102.0, 20))};
    for (size_t i = 0; i < courses.size(); ++i) {
        SCOPED_TRACE(i);
        CVornSceneDetector detector;
        ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
        EXPECT_TRUE(Feed(detector, courses[i]).empty());
    }
}

// The jump picture closes the scene once it is the fourth of six in the
// history; every picture before it was accumulated exactly once.
TEST(SceneDetector, BrightnessJumpClosesTheSceneBeforeIt) {
    CVornSceneDetector detector;
    ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
    const auto closed = Feed(detector, Join(Join(Repeat(100.0, 20), Repeat(110.0, 20)), Repeat(60.0, 10)));
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].number, 0);
    EXPECT_EQ(closed[0].start, 0);
    EXPECT_EQ(closed[0].end, 19 * kFrame);
    EXPECT_EQ(closed[0].atPicture, 22);
    EXPECT_EQ(closed[0].frames, 20);
    EXPECT_DOUBLE_EQ(closed[0].mean, 100.0);
    EXPECT_EQ(closed[1].number, 1);
    EXPECT_EQ(closed[1].start, 20 * kFrame);
    EXPECT_EQ(closed[1].end, 39 * kFrame);
    EXPECT_EQ(closed[1].frames, 20);
    EXPECT_DOUBLE_EQ(closed[1].mean, 110.0);
    EXPECT_EQ(detector.SceneCount(), 2);
}

// A linear fade never breaks the course; crossing the dark level does, at
// the first dark picture and at the first bright one after.
TEST(SceneDetector, FadesCloseScenesAtTheDarkLevel) {
    CVornSceneDetector detector;
    ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
    std::vector<double> means = Join(Repeat(100.0, 10), Ramp(95.0, -5.0, 18));  // 95 .. 10; 15 is the first below 19
    means = Join(means, Repeat(10.0, 10));
    means = Join(means, Ramp(15.0, 5.0, 10));  // 15 .. 60; 20 is the first above 19
    const auto closed = Feed(detector, means);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].end, 25 * kFrame);  // the picture of mean 20
    EXPECT_EQ(closed[1].start, 26 * kFrame);
    EXPECT_EQ(closed[1].end, 38 * kFrame);
    EXPECT_EQ(closed[1].frames, 13);
}

TEST(SceneDetector, ForcedBreakClosesOnlyWithSixPicturesInTheHistory) {
    {
        // Reached at the fourth picture: only disarmed, nothing closes.
        CVornSceneDetector detector;
        ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
        detector.ArmForcedBreak(2 * kFrame + 1);
        EXPECT_TRUE(Feed(detector, Repeat(100.0, 40)).empty());
        EXPECT_FALSE(detector.ForcedBreakArmed());
    }
    {
        // Reached at picture 21 of steady video: the scene closes two
        // pictures before, where the boundary between history entries lies.
        CVornSceneDetector detector;
        ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
        detector.ArmForcedBreak(20 * kFrame + 1);
        const auto closed = Feed(detector, Repeat(100.0, 40));
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].atPicture, 21);
        EXPECT_EQ(closed[0].end, 18 * kFrame);
        EXPECT_EQ(closed[0].frames, 19);
        EXPECT_FALSE(detector.ForcedBreakArmed());
    }
    {
        // Re-armed after the first close: the second break closes scene 1.
        CVornSceneDetector detector;
        ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
        detector.ArmForcedBreak(10 * kFrame);
        const auto closed = Feed(detector, Repeat(100.0, 60), [&detector](int k) {
            if (k == 15) detector.ArmForcedBreak(30 * kFrame);
        });
        ASSERT_EQ(closed.size(), 2u);
        EXPECT_EQ(closed[1].number, 1);
        EXPECT_EQ(closed[1].start, closed[0].end + kFrame);
        EXPECT_EQ(closed[1].end, 28 * kFrame);
        EXPECT_EQ(closed[0].frames + closed[1].frames, 29);
    }
}

TEST(SceneDetector, ResetEmptiesTheHistoryButKeepsTheForcedBreak) {
    CVornSceneDetector detector;
    ASSERT_EQ(Describe(detector.Initialize(kWidth, kHeight)), "ok");
    detector.ArmForcedBreak(kFrame);
    detector.Reset();
    EXPECT_TRUE(detector.ForcedBreakArmed());
    EXPECT_EQ(detector.SceneCount(), 0);
    // The courses are still measured, but without pictures nothing is
    // accumulated until the next Initialize.
    const auto closed = Feed(detector, Join(Repeat(100.0, 10), Repeat(200.0, 10)));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].end, 9 * kFrame);
    EXPECT_EQ(closed[0].frames, 0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
