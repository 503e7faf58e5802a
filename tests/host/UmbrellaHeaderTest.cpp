// The umbrella header stands on its own: this file includes it first and
// nothing of the component's sources is on the include path.
#include "VornComponent.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

// Copies the identifier as it lies in memory, so the byte order of its fields counts in the
// comparisons. The explicit size keeps zero bytes from ending the string early.
std::string Bytes(const VornCom::GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

// Checks two things: that no two identifiers are equal, and that the class and interface
// identifiers keep their exact bytes.
TEST(UmbrellaHeader, PublishedIdentifiersAreDistinctAndFixed) {
    using namespace VornMultiZodivEruverter;
    namespace Bag = VornPropertyBag;
    // A new identifier has to be added to this list by hand, or a clash with it goes unnoticed.
    const std::string all[] = {
        Bytes(CLSID_VornContentFinder),
        Bytes(CLSID_VornContentAnalyzer),
        Bytes(CLSID_VornBeatDetector),
        Bytes(VornCom::IID_IUnknown),
        Bytes(Bag::IID_IVornPropertyBag),
        Bytes(Bag::IID_IVornConfigurablePropertyBag),
        Bytes(Bag::NativeVideoInfo::kTypeId),
        Bytes(Bag::NativeAudioInfo::kTypeId),
        Bytes(Bag::AudioWindowDuration::kTypeId),
        Bytes(Bag::SceneHistoryLength::kTypeId),
        Bytes(Bag::VideoSampleTime::kTypeId),
        Bytes(Bag::FrameColor::kTypeId),
        Bytes(Bag::MinAudioLevel::kTypeId),
        Bytes(Bag::AudioData::kTypeId),
        Bytes(Bag::BackwardVideoContinuity::kTypeId),
        Bytes(Bag::ForwardVideoContinuity::kTypeId),
        Bytes(Bag::FrameContinuity::kTypeId),
        Bytes(Bag::LuminanceDistribution::kTypeId),
        Bytes(Bag::FrameDerivativesRecord::kTypeId),
        Bytes(Bag::AudioLevelDensity::kTypeId),
        Bytes(Bag::AudioSeparator::kTypeId),
        Bytes(Bag::SmoothedBackwardVideoContinuity::kTypeId),
        Bytes(Bag::SmoothedForwardVideoContinuity::kTypeId),
    };
    // A set drops duplicates, so one value used twice among the 23 entries would leave 22 and fail
    // the size check.
    const std::set<std::string> ids(std::begin(all), std::end(all));
    EXPECT_EQ(ids.size(), std::size(all));
    // The standard IUnknown identifier, byte for byte as it appears in memory.
    EXPECT_EQ(Bytes(VornCom::IID_IUnknown),
              std::string("\x00\x00\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
    // Published values never change.
    EXPECT_EQ(Bytes(CLSID_VornContentFinder),
              std::string("\x8D\xF0\xBB\x90\x99\x36\x55\x4A\x80\x58\xB4\xFF\x7E\x7F\x76\x0D", 16));
    EXPECT_EQ(Bytes(CLSID_VornContentAnalyzer),
              std::string("\x16\xC1\xC2\xC8\x0A\x3B\x86\x43\x91\xCD\x5E\xE7\xB1\xE5\xA5\x9B", 16));
    EXPECT_EQ(Bytes(CLSID_VornBeatDetector),
              std::string("\xFC\x76\x9E\x4B\xAA\x0D\xF9\x48\x90\xE3\x70\xCF\xCB\x73\x1D\x45", 16));
    // The two property bag interfaces are pinned byte for byte like the classes. The kTypeId
    // values are only tested for being distinct, so a changed one passes here as long as it stays
    // unique.
    EXPECT_EQ(Bytes(Bag::IID_IVornPropertyBag),
              std::string("\x24\x5A\x56\x4E\xEC\x5A\xAD\x44\xB6\xAA\x6C\xA5\x55\xC2\x4A\x2B", 16));
    EXPECT_EQ(Bytes(Bag::IID_IVornConfigurablePropertyBag),
              std::string("\x76\xD0\x08\x61\x77\xFC\xAD\x47\x9D\x10\xDC\xB5\x48\xD7\x04\x6F", 16));
}

}  // namespace
