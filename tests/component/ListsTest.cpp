// CVornList and CDataList share their storage rules; both are checked here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "component/DataList.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

// Two 8-byte members make a 16-byte record without padding, and both need the 8-byte alignment
// that the long-list test checks.
struct Record {
    int64_t time;
    double value;
};

// Derives the value from the time, so a record read back can be checked from its index alone:
// Make(3) is {3, 1.5}. Halves of small integers are exact in a double, which is why the tests may
// compare with EXPECT_EQ.
Record Make(int64_t time) { return Record{time, time * 0.5}; }

// The same checks for both lists; Factory makes an empty list of Record.
template <class List>
struct ListTraits;

template <>
struct ListTraits<CVornList> {
    // A new CVornList already holds one reference, so the single Release in Destroy has to bring
    // the count to 0.
    static CVornList* Make() { return new CVornList(sizeof(Record)); }
    static void Destroy(CVornList* list) { EXPECT_EQ(list->Release(), 0u); }
};

template <>
struct ListTraits<CDataList> {
    // A new CDataList counts no references yet (its first AddRef returns 1), so Destroy deletes it
    // directly instead of calling Release.
    static CDataList* Make() { return new CDataList(sizeof(Record)); }
    static void Destroy(CDataList* list) { delete list; }
};

// Gives each test a fresh, empty list through ListTraits, which hides how the two classes differ
// in ownership. The base depends on the template parameter, so test bodies must reach the members
// through this->.
template <class List>
class RecordLists : public ::testing::Test {
protected:
    void SetUp() override { list = ListTraits<List>::Make(); }
    void TearDown() override { ListTraits<List>::Destroy(list); }
    // Appends records 0 to n - 1, so on an empty list the index equals the time. A failed
    // ASSERT_TRUE leaves only this helper; the calling test goes on.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            const Record r = Make(i);
            ASSERT_TRUE(list->Append(&r, sizeof r));
        }
    }
    List* list = nullptr;
};

using ListTypes = ::testing::Types<CVornList, CDataList>;
TYPED_TEST_SUITE(RecordLists, ListTypes);

// Append takes exactly the record size: one byte less or more is refused, as is a null pointer,
// and a refusal leaves the count as it was.
TYPED_TEST(RecordLists, AppendRefusesWrongSizeAndNull) {
    const Record r = Make(1);
    EXPECT_FALSE(this->list->Append(&r, sizeof r - 1));
    EXPECT_FALSE(this->list->Append(&r, sizeof r + 1));
    EXPECT_FALSE(this->list->Append(nullptr, sizeof r));
    EXPECT_EQ(this->list->GetCount(), 0);
    EXPECT_TRUE(this->list->Append(&r, sizeof r));
    EXPECT_EQ(this->list->GetCount(), 1);
}

TYPED_TEST(RecordLists, IndexFreezesUntilClear) {
    EXPECT_FALSE(this->list->BuildIndex());  // empty
    this->Fill(3);
    ASSERT_TRUE(this->list->BuildIndex());
    const Record r = Make(9);
    EXPECT_FALSE(this->list->Append(&r, sizeof r));
    EXPECT_EQ(this->list->GetCount(), 3);

    // Clear drops the records and the index together but keeps the record size, so the list
    // accepts records again without being set up anew.
    this->list->Clear();
    EXPECT_EQ(this->list->GetCount(), 0);
    EXPECT_EQ(this->list->GetRecordSize(), static_cast<int32_t>(sizeof(Record)));
    EXPECT_TRUE(this->list->Append(&r, sizeof r));
    Record out{};
    ASSERT_TRUE(this->list->GetAt(0, &out, sizeof out));
    EXPECT_EQ(out.time, 9);
}

TYPED_TEST(RecordLists, GetAtWalksOrIndexesAlike) {
    this->Fill(5);
    // The unindexed pass has to come first, since only Clear removes an index and that would drop
    // the records too.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        if (indexed) {
            ASSERT_TRUE(this->list->BuildIndex());
        }
        for (int i = 0; i < 5; ++i) {
            Record out{};
            ASSERT_TRUE(this->list->GetAt(i, &out, sizeof out));
            EXPECT_EQ(out.time, i);
            EXPECT_EQ(out.value, i * 0.5);
        }
        // The time 77 occurs nowhere in the list, so finding it unchanged after the four refusals
        // shows that a failing GetAt writes nothing to the caller's record.
        Record untouched = Make(77);
        EXPECT_FALSE(this->list->GetAt(5, &untouched, sizeof untouched));
        EXPECT_FALSE(this->list->GetAt(-1, &untouched, sizeof untouched));
        EXPECT_FALSE(this->list->GetAt(0, &untouched, sizeof untouched - 1));
        EXPECT_FALSE(this->list->GetAt(0, nullptr, sizeof untouched));
        EXPECT_EQ(untouched.time, 77);
    }
}

TYPED_TEST(RecordLists, OneRecordListIndexedOrNot) {
    this->Fill(1);
    Record out{};
    EXPECT_TRUE(this->list->GetAt(0, &out, sizeof out));
    EXPECT_TRUE(this->list->BuildIndex());
    // Resetting the record alone would not tell a copied record 0 from an untouched one, as both
    // are zero; the return value carries the check here.
    out = Record{};
    EXPECT_TRUE(this->list->GetAt(0, &out, sizeof out));
    EXPECT_EQ(out.time, 0);
    EXPECT_FALSE(this->list->GetAt(1, &out, sizeof out));
}

// Long lists span many storage blocks: order, lookup, alignment and a
// refill after Clear must not depend on where a block ends.
TYPED_TEST(RecordLists, LongListKeepsOrderAcrossBlocks) {
    constexpr int kCount = 20000;
    // The second round refills the list after Clear, so it runs on whatever storage state the
    // first round left behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        this->Fill(kCount);
        int64_t expected = 0;
        // Gathered over all records and checked once after the walk, so one misplaced block does
        // not print thousands of failures.
        bool aligned = true;
        this->list->Records().ForEach([&](const uint8_t* bytes) {
            aligned = aligned && reinterpret_cast<uintptr_t>(bytes) % 8 == 0;
            Record r{};
            std::memcpy(&r, bytes, sizeof r);
            EXPECT_EQ(r.time, expected++);
        });
        // The callback raises expected once per record, so this also proves that ForEach visited
        // all 20000 and not just a well-ordered part.
        EXPECT_EQ(expected, kCount);
        EXPECT_TRUE(aligned);
        for (bool indexed : {false, true}) {
            if (indexed) {
                ASSERT_TRUE(this->list->BuildIndex());
            }
            // Besides both ends of the list, the indexes sit on either side of 8 and 4096, where a
            // lookup that is off by one at a power of two would show.
            for (int i : {0, 7, 8, 9, 4095, 4096, kCount - 1}) {
                Record out{};
                ASSERT_TRUE(this->list->GetAt(i, &out, sizeof out));
                EXPECT_EQ(out.time, i);
            }
        }
        this->list->Clear();
        EXPECT_EQ(this->list->GetCount(), 0);
    }
}

TEST(VornList, SetAtReplacesInPlace) {
    CVornList* list = new CVornList(sizeof(Record));
    for (int i = 0; i < 3; ++i) {
        const Record r = Make(i);
        list->Append(&r, sizeof r);
    }
    const Record replacement = Make(42);
    EXPECT_TRUE(list->SetAt(1, &replacement, sizeof replacement));
    // With three records, index 3 is the first one past the end; SetAt replaces and does not
    // append.
    EXPECT_FALSE(list->SetAt(3, &replacement, sizeof replacement));
    EXPECT_FALSE(list->SetAt(0, &replacement, sizeof replacement - 1));
    Record out{};
    ASSERT_TRUE(list->GetAt(1, &out, sizeof out));
    EXPECT_EQ(out.time, 42);
    // The neighbour after the replaced record must be intact, which would fail if SetAt wrote
    // beyond its own 16 bytes.
    ASSERT_TRUE(list->GetAt(2, &out, sizeof out));
    EXPECT_EQ(out.time, 2);
    EXPECT_EQ(list->Release(), 0u);
}

TEST(VornList, StartsWithOneReferenceAndRebuildsItsIndex) {
    CVornList* list = new CVornList(sizeof(Record));
    const Record r = Make(1);
    list->Append(&r, sizeof r);
    EXPECT_TRUE(list->BuildIndex());
    // A second BuildIndex on an indexed list succeeds as well, so callers need not remember
    // whether they built it.
    EXPECT_TRUE(list->BuildIndex());
    void* out = nullptr;
    EXPECT_EQ(list->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENotImpl);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list->AddRef(), 2u);
    EXPECT_EQ(list->Release(), 1u);
    EXPECT_EQ(list->Release(), 0u);
}

TEST(DataList, IndexedListAnswersAtOnceAndRefusesInterfaces) {
    // This list lives on the stack, so the test must not call AddRef and Release on it: reaching
    // zero would delete an object that was not made with new.
    CDataList list(sizeof(Record));
    EXPECT_FALSE(list.IsIndexed());
    const Record r = Make(1);
    list.Append(&r, sizeof r);
    EXPECT_TRUE(list.BuildIndex());
    EXPECT_TRUE(list.IsIndexed());
    EXPECT_TRUE(list.BuildIndex());
    list.Clear();
    EXPECT_FALSE(list.IsIndexed());

    // A marker value that is only compared and not dereferenced; it shows that a refused
    // QueryInterface leaves the caller's pointer alone.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(list.QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
    EXPECT_EQ(list.QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENoInterface);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
}

TEST(DataList, ReleaseToZeroDestroys) {
    // The count starts at zero, so AddRef is needed before the Release that destroys the list.
    CDataList* list = new CDataList(sizeof(Record));
    EXPECT_EQ(list->AddRef(), 1u);
    EXPECT_EQ(list->Release(), 0u);  // destroyed; the sanitizer build checks there is no leak
}

}  // namespace
}  // namespace VornMultiZodivEruverter
