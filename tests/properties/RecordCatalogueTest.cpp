/*
 * Checks the size and identifier of the property records against literal values, and that the data
 * objects wrapping them describe them faithfully. Typed and Untyped turn a record type into a Row
 * with actual and expected values side by side, so that one loop can compare records of unrelated
 * types. The rows then feed a set that shows no two identifiers are equal. A separate test covers
 * the general data object, which points at memory it is given instead of holding a record.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "properties/PropertyData.h"

namespace VornPropertyBag {
namespace {

// Identifiers are compared as raw memory, so the byte order inside the GUID's fields counts too.
// The explicit length keeps a zero byte from ending the string early.
std::string Bytes(const GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

struct Row {
    const char* name;
    std::string id;
    size_t size;
    size_t expectedSize;
    std::string expectedId;
    bool typedDataAgrees;
};

// The typed data object reports the record's identifier and size and holds a zeroed record.
template <class T>
Row Typed(const char* name, size_t size, const char* bytes) {
    CPropertyData<T> data;
    GUID type;
    const std::string zeros(sizeof(T), '\0');
    // The order matters: type is uninitialised until GetType has filled it, and && stops at the
    // first failure, so the bytes are read only once size and pointer are known to be right. The
    // comparison covers all sizeof(T) bytes, any padding included.
    const bool agrees = data.GetType(&type) == &type && type == T::kTypeId && data.GetSize() == sizeof(T) &&
                        data.GetData() == &data.value &&
                        std::string(static_cast<const char*>(data.GetData()), sizeof(T)) == zeros;
    // The length of 16 is needed because a literal may contain a zero byte: the one for
    // VideoSampleTime has it in fifteenth place, and a plain conversion would keep 14 bytes.
    return {name, Bytes(T::kTypeId), sizeof(T), size, std::string(bytes, 16), agrees};
}

template <class T>
Row Untyped(const char* name, size_t size, const char* bytes) {
    // Once a record listed here gains a typed data object, the build stops and its row has to move
    // to Typed. Until then there is no object to check, hence the fixed true.
    static_assert(!HasTypedData<T>::value, "no typed data object");
    return {name, Bytes(T::kTypeId), sizeof(T), size, std::string(bytes, 16), true};
}

// The identifiers are written into state files: these bytes never change.
TEST(RecordCatalogue, SizesAndPublishedIdentifiers) {
    const Row rows[] = {
        Typed<NativeVideoInfo>("NativeVideoInfo", 112,
                               "\x2E\x4A\xF5\x0A\xD6\xB9\x5A\x4C\xAD\xA1\xC0\xE2\xB1\x41\x6B\x45"),
        Typed<NativeAudioInfo>("NativeAudioInfo", 18,
                               "\x6E\xE6\x28\x44\x37\xBF\x16\x41\x82\xC1\x8C\x62\xF0\xAC\xE0\xF9"),
        Typed<AudioWindowDuration>("AudioWindowDuration", 8,
                                   "\xD9\xB3\xAE\x19\x04\xAD\x36\x46\x88\x0A\xFF\x20\xA9\x60\xB2\x3C"),
        Typed<SceneHistoryLength>("SceneHistoryLength", 4,
                                  "\xD6\x3C\xC7\xC5\x3C\x2A\xFA\x42\x9F\xB2\x37\x89\x5A\x17\x4A\x0A"),
        Typed<VideoSampleTime>("VideoSampleTime", 16,
                               "\x4C\xB2\x49\x20\xA6\xC7\xF6\x45\xBF\x3B\xF4\x54\xB6\x77\x00\xD9"),
        Typed<FrameColor>("FrameColor", 12, "\x37\xFA\x41\xA4\x1A\xBD\xF1\x47\x8C\xF0\xA0\x67\xE1\x97\x07\x12"),
        Typed<MinAudioLevel>("MinAudioLevel", 16, "\x5C\xBD\x1D\xD4\xF2\xB9\x3D\x4A\x95\x91\xA1\x61\xEC\xD5\xE9\xE5"),
        Typed<AudioData>("AudioData", 16, "\x08\xF0\xF1\x41\x3C\x82\x76\x49\x8D\x8A\x9A\xED\xEB\x84\x7D\x7D"),
        Typed<BackwardVideoContinuity>("BackwardVideoContinuity", 24,
                                       "\x32\x74\xDF\x85\x71\x2A\x48\x4C\x82\xF4\x33\x93\x3A\x02\xF3\x75"),
        Typed<ForwardVideoContinuity>("ForwardVideoContinuity", 24,
                                      "\xCD\x67\x69\x23\xBD\xDD\x6D\x49\xA0\x05\x23\xF6\x58\x5B\x48\x5B"),
        Typed<FrameContinuity>("FrameContinuity", 4,
                               "\x31\x6B\xD5\x44\x16\xB4\x30\x4D\xA5\xE1\xBD\x94\x2F\xEE\xC6\xD6"),
        Untyped<LuminanceDistribution>("LuminanceDistribution", 12,
                                       "\xAA\xA4\xB0\xBF\xEF\x50\x47\x4B\xA1\xE2\x25\x98\xB8\x94\x7F\x45"),
        Untyped<FrameDerivativesRecord>("FrameDerivativesRecord", 8,
                                        "\x8D\x09\x3B\x68\xDE\x54\x07\x49\x9A\xFA\x43\x10\x01\x33\x5A\x93"),
        Typed<AudioLevelDensity>("AudioLevelDensity", 8,
                                 "\x5D\x26\x31\xE8\x42\xA0\xE1\x48\x85\x3D\x3B\x9E\x92\x03\x5B\xBF"),
        Typed<AudioSeparator>("AudioSeparator", 8, "\xE0\x99\x55\xC1\xBB\x13\x30\x46\x86\x82\xD3\x91\x9D\x4B\xEC\x8C"),
        Typed<SmoothedBackwardVideoContinuity>("SmoothedBackwardVideoContinuity", 24,
                                               "\x86\x0B\x62\xEB\x97\x4E\x74\x40\xBB\xE8\xFB\x95\x72\x4B\xDC\xD0"),
        Typed<SmoothedForwardVideoContinuity>("SmoothedForwardVideoContinuity", 24,
                                              "\xDE\x8B\x85\x86\x64\xD5\x31\x4A\x97\x25\xC4\xE2\x25\x23\x54\xAF"),
    };
    std::set<std::string> distinct;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.size, row.expectedSize);
        EXPECT_EQ(row.id, row.expectedId);
        EXPECT_TRUE(row.typedDataAgrees);
        distinct.insert(row.id);
    }
    // The two interface identifiers share the set with the 17 record rows, so 19 distinct entries
    // mean that none coincide.
    distinct.insert(Bytes(IID_IVornPropertyBag));
    distinct.insert(Bytes(IID_IVornConfigurablePropertyBag));
    EXPECT_EQ(distinct.size(), 19u);
}

TEST(RecordCatalogue, GeneralDataDescribesOutsideMemory) {
    FrameColor color = {1.0f, 2.0f, 3.0f};
    // Keeps the address of color rather than a copy, so color has to outlive data.
    CGeneralPropertyData data(FrameColor::kTypeId, sizeof color, &color);
    GUID type;
    EXPECT_EQ(*data.GetType(&type), FrameColor::kTypeId);
    // With no place to write the identifier, GetType hands the null back.
    EXPECT_EQ(data.GetType(nullptr), nullptr);
    EXPECT_EQ(data.GetSize(), 12u);
    EXPECT_EQ(data.GetData(), &color);
}

}  // namespace
}  // namespace VornPropertyBag
