/*
 * Feeds a ShotFeed with synthetic pictures and checks what it keeps of them: the count, the
 * features and the reduced thumbs. Planes owns the pixel buffers, and its At wraps them as a
 * Picture that only points into them, so the planes must outlive the picture. The feed wants
 * pictures in order of start time, refuses a malformed one without counting it, and begins anew
 * after Take. A thumb is there only while its picture is recent; later Thumb returns null.
 */
#include "analysis/shots/ShotFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::analysis {
namespace {

struct Planes {
    int width, height, stride, chromaStride;
    std::vector<uint8_t> y, u, v;
    // Members are initialised in the order of their declaration, so both strides are ready when
    // the buffers are sized, and u before v. Chroma sizes round up: 33x19 gives 17x10. All bytes
    // start as zero, padding included.
    Planes(int w, int h, int pad = 0)
        : width(w), height(h), stride(w + pad), chromaStride((w + 1) / 2 + pad),
          y(size_t(stride) * h), u(size_t(chromaStride) * ((h + 1) / 2)), v(u.size()) {}
    Picture At(Hns start) const {
        Picture p;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.width = width;
        p.height = height;
        p.yStride = stride;
        p.chromaStride = chromaStride;
        p.start = start;
        p.stop = start + 400000;
        return p;
    }
};

TEST(ShotFeed, RefusesBadPicturesAndKeepsNothingOfThem) {
    Planes planes(64, 36);
    struct Case {
        const char* name;
        void (*spoil)(Picture&);
    };
    // Each case spoils an otherwise good 64x36 picture. The last one sets stop to 0 as well, so
    // that it is refused for its order and not for stopping before it starts.
    const Case cases[] = {
        {"no luma", [](Picture& p) { p.y = nullptr; }},
        {"no chroma", [](Picture& p) { p.u = nullptr; }},
        {"narrower than the grid", [](Picture& p) { p.width = 31; }},
        {"lower than the grid", [](Picture& p) { p.height = 17; }},
        {"luma stride short", [](Picture& p) { p.yStride = p.width - 1; }},
        {"chroma stride short", [](Picture& p) { p.chromaStride = p.width / 2 - 1; }},
        {"stops before it starts", [](Picture& p) { p.stop = p.start - 1; }},
        {"starts before the previous", [](Picture& p) { p.start = p.stop = 0; }},
    };
    ShotFeed feed;
    ASSERT_TRUE(feed.Add(planes.At(400000)));
    for (const Case& c : cases) {
        Picture p = planes.At(800000);
        c.spoil(p);
        EXPECT_FALSE(feed.Add(p)) << c.name;
        EXPECT_EQ(feed.Count(), 1u) << c.name;
    }
    EXPECT_TRUE(feed.Add(planes.At(800000)));
    EXPECT_EQ(feed.Features().starts, (std::vector<Hns>{400000, 800000}));
    EXPECT_EQ(feed.Features().lastStop, 1200000);
}

// Each block of the grid filled with its own level: the thumb holds exactly
// those levels, each chroma plane its own, also with padded strides.
TEST(ShotFeed, ThumbHoldsTheBlockMeansOfEachPlane) {
    // Blocks are 5x5 pixels in luma (160x90 onto 32x18) and in chroma (80x45 onto 16x9). The
    // highest luma level is 31 * 5 + 17 * 3 = 206, so none wraps in a byte. The padding is zero,
    // and a mean that took it in would come out too low.
    for (int pad : {0, 13}) {
        Planes planes(160, 90, pad);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 160; ++x) planes.y[y * planes.stride + x] = uint8_t((x / 5) * 5 + (y / 5) * 3);
        }
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 80; ++x) {
                planes.u[y * planes.chromaStride + x] = uint8_t(20 + (x / 5) * 5 + (y / 5));
                planes.v[y * planes.chromaStride + x] = uint8_t(200 - (x / 5) * 3 - (y / 5) * 2);
            }
        }
        ShotFeed feed;
        ASSERT_TRUE(feed.Add(planes.At(0)));
        ASSERT_NE(feed.Thumb(0), nullptr);
        const PictureThumb& t = *feed.Thumb(0);
        for (int by = 0; by < PictureThumb::kLumaHeight; ++by) {
            for (int bx = 0; bx < PictureThumb::kLumaWidth; ++bx) {
                ASSERT_EQ(t.y[by * PictureThumb::kLumaWidth + bx], bx * 5 + by * 3) << bx << "," << by;
            }
        }
        for (int by = 0; by < PictureThumb::kChromaHeight; ++by) {
            for (int bx = 0; bx < PictureThumb::kChromaWidth; ++bx) {
                ASSERT_EQ(t.u[by * PictureThumb::kChromaWidth + bx], 20 + bx * 5 + by);
                ASSERT_EQ(t.v[by * PictureThumb::kChromaWidth + bx], 200 - bx * 3 - by * 2);
            }
        }
    }
}

TEST(ShotFeed, OddSizesAndSizeChangesStayInsideThePlanes) {
    ShotFeed feed;
    // Neither size divides evenly into the grid. With flat planes the expected mean is the same
    // wherever the block borders fall.
    Planes small(33, 19), large(721, 577);
    for (Planes* p : {&small, &large}) {
        std::fill(p->y.begin(), p->y.end(), 90);
        std::fill(p->u.begin(), p->u.end(), 100);
        std::fill(p->v.begin(), p->v.end(), 150);
    }
    ASSERT_TRUE(feed.Add(small.At(0)));
    ASSERT_TRUE(feed.Add(large.At(400000)));
    ASSERT_TRUE(feed.Add(small.At(800000)));
    for (size_t i = 0; i < feed.Count(); ++i) {
        ASSERT_NE(feed.Thumb(i), nullptr);
        const PictureThumb& t = *feed.Thumb(i);
        for (uint8_t value : t.y) ASSERT_EQ(value, 90);
        for (uint8_t value : t.u) ASSERT_EQ(value, 100);
        for (uint8_t value : t.v) ASSERT_EQ(value, 150);
    }
    // The picture at 0 added below starts before the last one, 800000, so it is accepted only if
    // Take also clears the time of the previous picture.
    const ShotFeatures taken = feed.Take();
    EXPECT_EQ(taken.starts.size(), 3u);
    EXPECT_EQ(taken.stats.size(), 3u);
    EXPECT_EQ(feed.Count(), 0u);
    EXPECT_TRUE(feed.Add(small.At(0)));  // a fresh start after Take
}

// An hour of pictures keeps a few bytes a picture and a few key pictures a
// shot, not the reduced pictures (864 bytes each, 78 MB an hour).
TEST(ShotFeed, RetainedMemoryOfAnHourStaysSmall) {
    constexpr int kRate = 25, kShotPictures = 4 * kRate, kPictures = 3600 * kRate;
    Planes planes(32, 18);
    ShotFeed feed;
    size_t tenMinutes = 0;
    for (int n = 0; n < kPictures; ++n) {
        if (n % kShotPictures == 0) {
            const int shot = n / kShotPictures;
            for (int i = 0; i < 32 * 18; ++i) planes.y[i] = uint8_t(40 + (i * (7 + shot % 5) + shot * 31) % 160);
            std::fill(planes.u.begin(), planes.u.end(), uint8_t(90 + 20 * (shot % 4)));
        }
        // The cast comes before the product: in a 32-bit int it would overflow from picture 5369
        // on.
        ASSERT_TRUE(feed.Add(planes.At(Hns(n) * 400000)));
        if (n + 1 == kPictures / 6) tenMinutes = feed.RetainedBytes();
    }
    const size_t hour = feed.RetainedBytes();
    // 6 MiB over 90000 pictures is about 70 bytes each. The last 75000 may add 4 MiB, about 56
    // bytes each, so growth is bounded as well as the total.
    EXPECT_LT(hour, size_t(6) << 20);
    EXPECT_LT(hour - tenMinutes, size_t(4) << 20);
    const ShotFeatures f = feed.Features();
    EXPECT_EQ(f.stats.size(), size_t(kPictures));
    // a candidate at every change of picture, and key pictures for each shot
    EXPECT_GE(f.candidates.size(), size_t(kPictures / kShotPictures - 1));
    EXPECT_GE(f.keys.size(), size_t(kPictures / kShotPictures));
    EXPECT_EQ(feed.Thumb(0), nullptr);  // long gone from the window
}

}  // namespace
}  // namespace vorn::analysis
