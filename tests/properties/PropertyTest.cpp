/*
 * Pins down how a single property accepts, refuses and returns values, using the CTestProperty
 * fixture and data objects that carry a type, a size and a pointer. Values go in through SetValue
 * or AddListElement and come back through GetValue or GetListElement; the tests check both the
 * returned answer and what had to stay unchanged. The property's state, kind and list flag decide
 * which calls succeed.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakeSource.h"
#include "tests/support/TestProperty.h"

namespace VornPropertyBag {
namespace {

using Fixtures::CIntData;
using Fixtures::CTestProperty;
using Fixtures::TypeId;
using VornTest::Text;

const GUID kType = TypeId(1);

// A data object whose every answer can be made wrong.
class CShapedData : public IVornPropertyData {
public:
    CShapedData(const GUID& type, uint32_t size, void* data) : m_type(type), m_size(size), m_data(data) {}
    GUID* GetType(GUID* type) override {
        *type = m_type;
        return type;
    }
    uint32_t GetSize() override { return m_size; }
    void* GetData() override { return m_data; }

private:
    GUID m_type;
    uint32_t m_size;
    void* m_data;
};

// Each case spoils one fact about the data, its type, its size or its pointer, and leaves the
// other two fitting, so a refusal can be traced to that one check.
TEST(Property, RefusesUnfitDataInEveryOperation) {
    int64_t wide = 77;
    int32_t narrow = 77;
    struct Case {
        const char* name;
        CShapedData data;
    };
    Case cases[] = {
        {"other type", CShapedData(TypeId(2), 4, &narrow)},
        {"size one byte larger", CShapedData(kType, 5, &wide)},
        {"size one byte smaller", CShapedData(kType, 3, &narrow)},
        {"null data pointer", CShapedData(kType, 4, nullptr)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestProperty list(VORN_TEXT("List"), kType, true);
        CTestProperty single(VORN_TEXT("Single"), kType, false);
        CIntData good(kType, 5);
        // Both properties hold 5 before the bad data arrives. Without that, GetValue and
        // GetListElement would refuse for lack of a value and prove nothing about the data.
        ASSERT_TRUE(list.AddListElement(&good));
        ASSERT_TRUE(single.SetValue(&good));

        EXPECT_FALSE(single.SetValue(&c.data));
        EXPECT_FALSE(single.GetValue(&c.data));
        EXPECT_FALSE(list.AddListElement(&c.data));
        EXPECT_FALSE(list.GetListElement(&c.data, 0));
        EXPECT_EQ(Text(single.FormatValue(&c.data)), "undefined");
        EXPECT_EQ(single.value, 5);
        EXPECT_EQ(list.GetCount(), 1);
        // GetValue and GetListElement write into the caller's memory, so the 77s show that a
        // refused read copied nothing out.
        EXPECT_EQ(narrow, 77);
        EXPECT_EQ(wide, 77);
    }
    CTestProperty property(VORN_TEXT("Single"), kType, false);
    EXPECT_FALSE(property.SetValue(nullptr));
    EXPECT_FALSE(property.GetValue(nullptr));
    EXPECT_FALSE(property.AddListElement(nullptr));
    EXPECT_FALSE(property.GetListElement(nullptr, 0));
    EXPECT_EQ(Text(property.FormatValue(nullptr)), "undefined");
}

TEST(Property, PropertyWithoutValueStorageRefusesEverything) {
    class CNoStorage : public CProperty {
    public:
        // Size and list flag are usable here, so the null storage pointer is the reason left for
        // the refusals below.
        CNoStorage() : CProperty(VORN_TEXT("none"), kType, 4, nullptr, true) {}
    } property;
    CIntData data(kType, 1);
    EXPECT_FALSE(property.SetValue(&data));
    EXPECT_FALSE(property.AddListElement(&data));
    EXPECT_EQ(property.GetState(), PropertyState::UNDEFINED);
}

TEST(Property, ConstructionDefaults) {
    CTestProperty unnamed(nullptr, kType, false);
    EXPECT_EQ(Text(unnamed.GetName()), "unknown");
    EXPECT_EQ(unnamed.GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(unnamed.GetKind(), PropertyKind::UNDEFINED);
    EXPECT_EQ(unnamed.GetDataSize(), 4u);
    EXPECT_FALSE(unnamed.IsList());
    EXPECT_EQ(unnamed.GetCount(), 0);
    GUID type;
    EXPECT_EQ(unnamed.GetTypeId(&type), &type);
    EXPECT_EQ(type, kType);

    // Names are cut to 254 characters.
    std::basic_string<VornChar> longName(300, VORN_TEXT('n'));
    CTestProperty named(longName.c_str(), kType, false);
    EXPECT_EQ(Text(named.GetName()), std::string(254, 'n'));
}

TEST(Property, ReferenceCountAndInterfaces) {
    int destroyed = 0;
    auto* property = new CTestProperty(VORN_TEXT("p"), kType, false, &destroyed);
    void* out = &destroyed;
    EXPECT_EQ(property->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENoInterface);
    EXPECT_EQ(out, &destroyed);
    EXPECT_EQ(property->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
    // A new property starts at a count of zero, so the first AddRef gives 1. The Release that
    // returns to zero destroys the object, which the counter passed to the constructor records;
    // the pointer is dead after that.
    EXPECT_EQ(property->AddRef(), 1u);
    EXPECT_EQ(property->AddRef(), 2u);
    EXPECT_EQ(property->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(property->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(Property, GetValueNeedsSetOrDefault) {
    CTestProperty property(VORN_TEXT("p"), kType, false);
    CIntData out(kType, -1);
    EXPECT_FALSE(property.GetValue(&out));
    EXPECT_EQ(out.value, -1);
    // State and value are set separately to show that the state decides: UNDEFINED and UNUSED
    // refuse to be read, while DEFAULT yields the 9 written straight into the member.
    property.ForceState(PropertyState::UNUSED);
    EXPECT_FALSE(property.GetValue(&out));
    property.value = 9;
    property.ForceState(PropertyState::DEFAULT);
    EXPECT_TRUE(property.GetValue(&out));
    EXPECT_EQ(out.value, 9);
}

TEST(Property, SetValueByKind) {
    CTestProperty property(VORN_TEXT("p"), kType, true);
    CIntData in(kType, 4);
    property.SetKind(PropertyKind::CONSTANT);
    EXPECT_FALSE(property.SetValue(&in));
    EXPECT_FALSE(property.AddListElement(&in));
    EXPECT_EQ(property.GetState(), PropertyState::UNDEFINED);

    property.SetKind(PropertyKind::SELECTABLE);
    EXPECT_FALSE(property.SetValue(&in)) << "no choices";
    for (int32_t choice : {2, 4, 8}) {
        CIntData element(kType, choice);
        ASSERT_TRUE(property.AddListElement(&element));
    }
    // One value below the choices 2, 4 and 8, one between them and one above: lying in the range
    // is not enough, the value has to equal a choice.
    for (int32_t wanted : {1, 3, 9}) {
        CIntData other(kType, wanted);
        EXPECT_FALSE(property.SetValue(&other)) << wanted;
    }
    EXPECT_TRUE(property.SetValue(&in));
    EXPECT_EQ(property.value, 4);
    EXPECT_EQ(property.GetState(), PropertyState::SET);

    property.SetKind(PropertyKind::SIMPLE);
    // 123 is not among the choices, yet SIMPLE accepts it: the list left over from the SELECTABLE
    // phase no longer matters.
    CIntData any(kType, 123);
    EXPECT_TRUE(property.SetValue(&any));
    EXPECT_EQ(property.value, 123);
}

TEST(Property, ListLifecycle) {
    CTestProperty property(VORN_TEXT("p"), kType, true);
    for (int32_t v : {10, 20, 30}) {
        CIntData element(kType, v);
        ASSERT_TRUE(property.AddListElement(&element));
    }
    EXPECT_EQ(property.GetCount(), 3);
    EXPECT_EQ(property.GetState(), PropertyState::SET);
    property.FinishList();
    CIntData extra(kType, 40);
    EXPECT_FALSE(property.AddListElement(&extra));
    EXPECT_EQ(property.GetCount(), 3);

    CIntData out(kType, -1);
    // Valid indexes run from 0 to count - 1, here 0 to 2. The neighbours on both sides, -1 and 3,
    // are refused and leave the output at -1.
    EXPECT_FALSE(property.GetListElement(&out, -1));
    EXPECT_FALSE(property.GetListElement(&out, 3));
    EXPECT_EQ(out.value, -1);
    EXPECT_TRUE(property.GetListElement(&out, 2));
    EXPECT_EQ(out.value, 30);
    // The text of a list is that of element 0.
    EXPECT_EQ(Text(property.GetValueText()), "10");

    // Besides clearing the elements and the state, Reset undoes FinishList, which is why the
    // element refused above is accepted now.
    property.Reset();
    EXPECT_EQ(property.GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(property.GetCount(), 0);
    EXPECT_EQ(Text(property.GetValueText()), "undefined");
    EXPECT_TRUE(property.AddListElement(&extra));
    EXPECT_EQ(property.GetCount(), 1);

    CTestProperty single(VORN_TEXT("s"), kType, false);
    EXPECT_FALSE(single.AddListElement(&extra));
}

}  // namespace
}  // namespace VornPropertyBag
