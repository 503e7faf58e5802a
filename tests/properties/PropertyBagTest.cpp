/*
 * Checks how a bag stores properties by identifier, refuses bad requests and settles values
 * derived from one another. Test properties carry a compute function and a call counter: adding
 * one computes it, setting a value updates the bag, and the functions read their inputs back
 * through the bag. The tests then check states, values and call counts, forcing a state where
 * setting a value would not produce it. Raw pointers kept by a test are borrowed from the bag that
 * holds the object. For updates of a whole tree, children must be both added to the parent and
 * told who it is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FakeSource.h"
#include "properties/PropertyBag.h"
#include "tests/support/TestProperty.h"

namespace VornPropertyBag {
namespace {

using Fixtures::CIntData;
using Fixtures::CTestProperty;
using Fixtures::TypeId;
using VornTest::Text;

const GUID kInput = TypeId(1);
const GUID kFirst = TypeId(2);
const GUID kSecond = TypeId(3);
const GUID kList = TypeId(4);
// Not given to a property in these tests, so looking it up has to fail.
const GUID kMissing = TypeId(99);

// DEFAULT with the input's value + 1 when the bag has the input, else UNDEFINED.
CTestProperty::ComputeFunction DerivedFrom(const GUID& input) {
    // The identifier is captured by value, because the function outlives this call and runs during
    // later updates.
    return [input](CTestProperty& self, IVornPropertyBag* bag) {
        CIntData in(input);
        // The read fails while the input has no value, so resetting the input also takes the
        // derived property back to UNDEFINED.
        if (!bag || !bag->GetValue(&in, 0)) {
            self.ForceState(PropertyState::UNDEFINED);
            return false;
        }
        self.value = in.value + 1;
        self.ForceState(PropertyState::DEFAULT);
        return true;
    };
}

// The bag keeps the property and the returned pointer is only for inspection. A compute function
// assigned afterwards misses the computation done on adding and first runs in a later one.
CTestProperty* Add(CPropertyBag& bag, const VornChar* name, const GUID& type, bool isList,
                   PropertyKind kind = PropertyKind::SIMPLE) {
    auto* property = new CTestProperty(name, type, isList);
    property->SetKind(kind);
    EXPECT_TRUE(bag.AddProperty(property));
    return property;
}

TEST(PropertyBag, EmptyBag) {
    CPropertyBag bag;
    EXPECT_TRUE(bag.Update(true));
    // Nothing is left undefined in a bag without properties, so it counts as complete.
    EXPECT_TRUE(bag.IsComplete());
    EXPECT_EQ(bag.GetPropertyCount(), 0);
    EXPECT_EQ(bag.GetChildCount(), 0);
    EXPECT_EQ(bag.GetParent(), nullptr);
}

TEST(PropertyBag, RefusalsAndNotFoundAnswers) {
    CPropertyBag bag;
    CTestProperty* single = Add(bag, VORN_TEXT("Single"), kInput, false);
    CTestProperty* list = Add(bag, VORN_TEXT("List"), kList, true);
    CTestProperty* constant = Add(bag, VORN_TEXT("Constant"), kFirst, false, PropertyKind::CONSTANT);
    // No choices are added, so a value set on it cannot match one.
    CTestProperty* choices = Add(bag, VORN_TEXT("Choices"), kSecond, false, PropertyKind::SELECTABLE);
    // This value and the list element below are checked again after the table, to show that the
    // refused calls left them alone.
    CIntData value(kInput, 5);
    ASSERT_TRUE(bag.SetValue(&value));
    CIntData element(kList, 6);
    ASSERT_TRUE(bag.AddListValue(&element));

    CIntData missing(kMissing, 1);
    CIntData toList(kList, 1);
    CIntData toSingle(kInput, 1);
    CIntData toConstant(kFirst, 1);
    CIntData toChoices(kSecond, 1);
    // The -1 shows whether a refused GetValue wrote to its output.
    CIntData out(kInput, -1);
    CIntData outList(kList, -1);
    // Starts as a real identifier, so an answer that leaves it untouched cannot pass for the empty
    // one. The bag has four properties, which makes 4 the first index out of range.
    GUID id = kInput;
    // Each function returns true when its call was refused, in whatever way that method reports
    // it: false, -1, null, zero, UNDEFINED or the text "Error". They all run against the one bag,
    // in table order.
    const struct {
        const char* name;
        std::function<bool()> refused;
    } cases[] = {
        {"SetValue null", [&] { return !bag.SetValue(nullptr); }},
        {"SetValue not found", [&] { return !bag.SetValue(&missing); }},
        {"SetValue list", [&] { return !bag.SetValue(&toList); }},
        {"SetValue constant", [&] { return !bag.SetValue(&toConstant); }},
        {"SetValue selectable without choice", [&] { return !bag.SetValue(&toChoices); }},
        {"AddListValue null", [&] { return !bag.AddListValue(nullptr); }},
        {"AddListValue not found", [&] { return !bag.AddListValue(&missing); }},
        {"AddListValue single", [&] { return !bag.AddListValue(&toSingle); }},
        {"GetValue null", [&] { return !bag.GetValue(nullptr, 0); }},
        {"GetValue not found", [&] { return !bag.GetValue(&missing, 0); }},
        {"GetValue single index 1", [&] { return !bag.GetValue(&out, 1) && out.value == -1; }},
        {"GetValue single index -1", [&] { return !bag.GetValue(&out, -1) && out.value == -1; }},
        {"GetValue list index count", [&] { return !bag.GetValue(&outList, 1) && outList.value == -1; }},
        {"GetSelectableValue not selectable", [&] { return !bag.GetSelectableValue(&outList, 0); }},
        {"GetSelectableValue null", [&] { return !bag.GetSelectableValue(nullptr, 0); }},
        {"AddProperty null", [&] { return !bag.AddProperty(nullptr); }},
        {"AddChild null", [&] { return bag.AddChild(nullptr) == -1; }},
        {"GetChild -1", [&] { return bag.GetChild(-1) == nullptr; }},
        {"GetChild count", [&] { return bag.GetChild(0) == nullptr; }},
        {"GetPropertyId -1", [&] { return *bag.GetPropertyId(&id, -1) == GUID(); }},
        {"GetPropertyId count", [&] { return *bag.GetPropertyId(&id, 4) == GUID(); }},
        {"GetPropertyId null", [&] { return bag.GetPropertyId(nullptr, 0) == nullptr; }},
        {"GetDataSize", [&] { return bag.GetDataSize(kMissing) == 0; }},
        {"GetValueCount", [&] { return bag.GetValueCount(kMissing) == 0; }},
        {"GetPropertyName", [&] { return Text(bag.GetPropertyName(kMissing)) == "Error"; }},
        {"GetPropertyValueText", [&] { return Text(bag.GetPropertyValueText(kMissing)) == "Error"; }},
        {"FormatValue", [&] { return Text(bag.FormatValue(&missing)) == "Error"; }},
        {"FormatValue null", [&] { return Text(bag.FormatValue(nullptr)) == "Error"; }},
        {"GetPropertyState", [&] { return bag.GetPropertyState(kMissing) == PropertyState::UNDEFINED; }},
        {"GetPropertyKind", [&] { return bag.GetPropertyKind(kMissing) == PropertyKind::UNDEFINED; }},
        {"IsPropertyList", [&] { return !bag.IsPropertyList(kMissing); }},
        {"GetElementCount", [&] { return bag.GetElementCount(kMissing) == 0; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.refused()) << c.name;

    // These three return nothing, so only the unchanged properties below can show that an unknown
    // identifier is ignored.
    bag.ResetProperty(kMissing);
    bag.Recompute(kMissing);
    bag.FinishList(kMissing);
    EXPECT_EQ(single->value, 5);
    EXPECT_EQ(single->GetState(), PropertyState::SET);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(constant->GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(choices->GetState(), PropertyState::UNDEFINED);
}

TEST(PropertyBag, ValuesOfSingleAndListProperties) {
    CPropertyBag bag;
    CTestProperty* single = Add(bag, VORN_TEXT("Single"), kInput, false);
    CTestProperty* list = Add(bag, VORN_TEXT("List"), kList, true);
    EXPECT_EQ(bag.GetValueCount(kInput), 0);
    CIntData out(kInput, -1);
    EXPECT_FALSE(bag.GetValue(&out, 0));

    // An UNUSED property, state 1, counts one value yet cannot be read. State 7 has no name and
    // behaves like UNDEFINED.
    const struct {
        int32_t state;
        int32_t count;
        bool readable;
    } states[] = {{0, 0, false}, {1, 1, false}, {2, 1, true}, {3, 1, true}, {7, 0, false}};
    // Planted without SetValue, so the bag still sees the property as undefined until the loop
    // forces its state.
    single->value = 11;
    for (const auto& s : states) {
        single->ForceState(s.state);
        EXPECT_EQ(bag.GetValueCount(kInput), s.count) << s.state;
        EXPECT_EQ(bag.GetValue(&out, 0), s.readable) << s.state;
    }
    // The last state was refused, so 11 is left over from the readable ones before it.
    EXPECT_EQ(out.value, 11);

    for (int32_t v : {1, 2, 3}) {
        CIntData element(kList, v);
        ASSERT_TRUE(bag.AddListValue(&element));
    }
    EXPECT_EQ(bag.GetValueCount(kList), 3);
    EXPECT_EQ(bag.GetElementCount(kList), 3);
    // Closes the list: the element offered next is refused and the count stays at three.
    bag.FinishList(kList);
    CIntData extra(kList, 4);
    EXPECT_FALSE(bag.AddListValue(&extra));
    CIntData outList(kList);
    EXPECT_TRUE(bag.GetValue(&outList, 2));
    EXPECT_EQ(outList.value, 3);
    // An UNUSED list still answers with its elements.
    list->ForceState(PropertyState::UNUSED);
    EXPECT_EQ(bag.GetValueCount(kList), 3);
    EXPECT_TRUE(bag.GetValue(&outList, 0));
    EXPECT_EQ(outList.value, 1);
    // The size is that of one element, four bytes, although the list holds three.
    EXPECT_EQ(bag.GetDataSize(kList), 4u);
    EXPECT_TRUE(bag.IsPropertyList(kList));
    EXPECT_EQ(Text(bag.GetPropertyName(kList)), "List");
}

TEST(PropertyBag, SelectableChoices) {
    CPropertyBag bag;
    // The choices are the property's own list elements, which is why it is created as a list. With
    // 3 and 5 at indexes 0 and 1, index 2 is past the end.
    CTestProperty* choices = Add(bag, VORN_TEXT("Choices"), kInput, true, PropertyKind::SELECTABLE);
    for (int32_t v : {3, 5}) {
        CIntData element(kInput, v);
        ASSERT_TRUE(choices->AddListElement(&element));
    }
    CIntData out(kInput);
    EXPECT_TRUE(bag.GetSelectableValue(&out, 1));
    EXPECT_EQ(out.value, 5);
    EXPECT_FALSE(bag.GetSelectableValue(&out, 2));
}

// The settle passes: derived properties become DEFAULT in the SetValue that
// gives their input, in whatever order they were added.
TEST(PropertyBag, SettleOrder) {
    const struct {
        const char* name;
        std::vector<int> order;  // 0 input, 1 derived from input, 2 derived from 1
    } cases[] = {
        {"inputs first", {0, 1, 2}},
        {"reversed", {2, 1, 0}},
        {"derived before input", {1, 2, 0}},
        {"second derived first", {2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPropertyBag bag;
        CTestProperty* properties[3] = {};
        for (int which : c.order) {
            const GUID types[3] = {kInput, kFirst, kSecond};
            CTestProperty* property = Add(bag, VORN_TEXT("p"), types[which], false);
            if (which == 1) property->compute = DerivedFrom(kInput);
            if (which == 2) property->compute = DerivedFrom(kFirst);
            // Stored by role and not by the order of adding, so the same checks serve each case.
            properties[which] = property;
        }
        // The input has no value before SetValue, so there is nothing to derive from yet, whatever
        // the order.
        EXPECT_EQ(properties[1]->GetState(), PropertyState::UNDEFINED);
        EXPECT_FALSE(bag.IsComplete());
        CIntData value(kInput, 10);
        // One call has to carry 10 through to 11 and then 12. If a pass meets the second derived
        // property before the first, it finds no input there, and only another pass can give it
        // 12.
        EXPECT_TRUE(bag.SetValue(&value));
        EXPECT_EQ(properties[0]->GetState(), PropertyState::SET);
        EXPECT_EQ(properties[1]->GetState(), PropertyState::DEFAULT);
        EXPECT_EQ(properties[2]->GetState(), PropertyState::DEFAULT);
        EXPECT_EQ(properties[1]->value, 11);
        EXPECT_EQ(properties[2]->value, 12);
        EXPECT_TRUE(bag.IsComplete());
    }
}

TEST(PropertyBag, AddedPropertyComputesFromWhatIsThere) {
    CPropertyBag bag;
    Add(bag, VORN_TEXT("Input"), kInput, false);
    CIntData value(kInput, 1);
    ASSERT_TRUE(bag.SetValue(&value));
    auto* derived = new CTestProperty(VORN_TEXT("Derived"), kFirst, false);
    // Assigned before adding, unlike in the other tests, so that the computation done on adding
    // can use it.
    derived->compute = DerivedFrom(kInput);
    ASSERT_TRUE(bag.AddProperty(derived));
    // Adding computes the new property once, from the values already there: 1 + 1 = 2.
    EXPECT_EQ(derived->computeCalls, 1);
    EXPECT_EQ(derived->GetState(), PropertyState::DEFAULT);
    EXPECT_EQ(derived->value, 2);
}

TEST(PropertyBag, ValueSetFromOutsideSurvivesUpdates) {
    CPropertyBag bag;
    CTestProperty* hostile = Add(bag, VORN_TEXT("Hostile"), kInput, false);
    // Tries to wipe the value at each call, so a value set from outside survives only if the bag
    // protects it.
    hostile->compute = [](CTestProperty& self, IVornPropertyBag*) {
        self.value = -1;
        self.ForceState(PropertyState::UNDEFINED);
        return false;
    };
    CTestProperty* list = Add(bag, VORN_TEXT("List"), kList, true);
    list->compute = [](CTestProperty& self, IVornPropertyBag*) {
        self.Reset();
        return false;
    };
    CIntData element(kList, 3);
    ASSERT_TRUE(bag.AddListValue(&element));
    CIntData value(kInput, 7);
    ASSERT_TRUE(bag.SetValue(&value));
    // Taken after SetValue, so that calls made while the bag was being filled do not count.
    const int listCalls = list->computeCalls;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bag.Update(true));
    // For the single property only the outcome matters; whether its function ran is left open.
    EXPECT_EQ(hostile->GetState(), PropertyState::SET);
    EXPECT_EQ(hostile->value, 7);
    // A list filled from outside is never recomputed.
    EXPECT_EQ(list->computeCalls, listCalls);
    EXPECT_EQ(list->GetCount(), 1);
}

TEST(PropertyBag, SettleStopsAfterAsManyPassesAsProperties) {
    CPropertyBag bag;
    CTestProperty* flipping = Add(bag, VORN_TEXT("Flip"), kInput, false);
    // These two only raise the number of properties, and with it the limit on passes, to three.
    Add(bag, VORN_TEXT("a"), kFirst, false);
    Add(bag, VORN_TEXT("b"), kSecond, false);
    // Changes state at each call, so no pass ever finds the bag settled and only the limit ends
    // the loop.
    flipping->compute = [](CTestProperty& self, IVornPropertyBag*) {
        self.ForceState(self.GetState() == PropertyState::DEFAULT ? PropertyState::UNDEFINED : PropertyState::DEFAULT);
        return true;
    };
    flipping->computeCalls = 0;
    // Reaching the limit is not a failure: the update still returns true.
    EXPECT_TRUE(bag.Update(true));
    // Two settles of three passes each.
    EXPECT_EQ(flipping->computeCalls, 6);
}

TEST(PropertyBag, OversizedRecordIsRefusedWithoutUpdate) {
    class CHuge : public CProperty {
    public:
        // 0x80000000 bytes is one more than the largest signed 32-bit number.
        CHuge() : CProperty(VORN_TEXT("Huge"), kSecond, 0x80000000u, nullptr, false) {}
    };
    CPropertyBag bag;
    CTestProperty* plain = Add(bag, VORN_TEXT("Plain"), kInput, false);
    EXPECT_FALSE(bag.AddProperty(new CHuge));
    // False does not mean left out here: the property is in the bag and answers lookups, unlike
    // one refused for lack of room.
    EXPECT_EQ(bag.GetPropertyCount(), 2);
    EXPECT_EQ(bag.GetDataSize(kSecond), 0x80000000u);
    const int calls = plain->computeCalls;
    // With the oversized property inside, each later update fails before it computes anything, as
    // the unchanged call count shows.
    EXPECT_FALSE(bag.Update(true));
    CIntData value(kInput, 1);
    EXPECT_FALSE(bag.SetValue(&value)) << "the update after it fails";
    EXPECT_EQ(plain->computeCalls, calls);
}

TEST(PropertyBag, HoldsAtMost255Properties) {
    CPropertyBag bag;
    for (uint32_t i = 0; i < 255; ++i) ASSERT_TRUE(bag.AddProperty(new CTestProperty(nullptr, TypeId(100 + i), false)));
    int destroyed = 0;
    auto* extra = new CTestProperty(nullptr, TypeId(1000), false, &destroyed);
    // The test's own reference keeps the property alive through the refusal. The Release below
    // then drops the last one, which shows that the bag kept none.
    extra->AddRef();
    EXPECT_FALSE(bag.AddProperty(extra));
    EXPECT_EQ(bag.GetPropertyCount(), 255);
    EXPECT_EQ(extra->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// The order of calls matters here, because asking for an identifier by index changes what a later
// lookup by identifier finds.
TEST(PropertyBag, LookupCache) {
    CPropertyBag bag;
    // A property whose identifier is all zeros is found only once
    // GetPropertyId has put it into the cache.
    Add(bag, VORN_TEXT("Zero"), GUID(), false);
    Add(bag, VORN_TEXT("One"), kInput, false);
    EXPECT_EQ(Text(bag.GetPropertyName(GUID())), "Error");
    EXPECT_EQ(Text(bag.GetPropertyName(kInput)), "One");
    GUID id;
    EXPECT_EQ(*bag.GetPropertyId(&id, 0), GUID());
    EXPECT_EQ(Text(bag.GetPropertyName(GUID())), "Zero");
    EXPECT_EQ(*bag.GetPropertyId(&id, 1), kInput);
    EXPECT_EQ(Text(bag.GetPropertyName(kInput)), "One");
    // A refused index leaves the cache as it was.
    bag.GetPropertyId(&id, 5);
    EXPECT_EQ(Text(bag.GetPropertyName(kInput)), "One");
}

TEST(PropertyBag, ResetRecomputeAndComplete) {
    CPropertyBag bag;
    CTestProperty* input = Add(bag, VORN_TEXT("Input"), kInput, false);
    CTestProperty* derived = Add(bag, VORN_TEXT("Derived"), kFirst, false);
    derived->compute = DerivedFrom(kInput);
    CIntData value(kInput, 1);
    ASSERT_TRUE(bag.SetValue(&value));
    ASSERT_TRUE(bag.IsComplete());

    // Recompute: reset, then compute with the bag.
    derived->ForceState(PropertyState::SET);
    derived->value = 50;
    bag.Recompute(kFirst);
    EXPECT_EQ(derived->GetState(), PropertyState::DEFAULT);
    EXPECT_EQ(derived->value, 2);

    // ResetProperty updates afterwards: the derived value follows.
    bag.ResetProperty(kInput);
    EXPECT_EQ(input->GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(derived->GetState(), PropertyState::UNDEFINED);
    EXPECT_FALSE(bag.IsComplete());

    // Set again so that ResetAll has both an input and a derived value to clear.
    ASSERT_TRUE(bag.SetValue(&value));
    bag.ResetAll();
    EXPECT_EQ(input->GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(derived->GetState(), PropertyState::UNDEFINED);
}

TEST(PropertyBag, QueryInterfaceAndReferences) {
    auto* bag = new CPropertyBag;
    const IID ids[] = {IID_IVornPropertyBag, IID_IVornConfigurablePropertyBag, VornCom::IID_IUnknown};
    // Mirrors the reference count. A new bag starts with none: the first QueryInterface makes one
    // and the AddRef after it returns 2, so three rounds end at 6.
    uint32_t count = 0;
    for (const IID& iid : ids) {
        void* out = nullptr;
        EXPECT_EQ(bag->QueryInterface(iid, &out), VornCom::kSOk);
        ++count;
        EXPECT_EQ(out, static_cast<IVornConfigurablePropertyBag*>(bag));
        EXPECT_EQ(bag->AddRef(), ++count) << "QueryInterface took one reference";
    }
    // A non-null marker: an unknown identifier must leave the output pointer as it was and take no
    // reference.
    void* out = &count;
    EXPECT_EQ(bag->QueryInterface(TypeId(1), &out), VornCom::kENoInterface);
    EXPECT_EQ(out, &count);
    EXPECT_EQ(bag->QueryInterface(IID_IVornPropertyBag, nullptr), VornCom::kEInvalidArg);
    while (count > 1) EXPECT_EQ(bag->Release(), --count);
    // Drops the last of the six references, so the bag must not be used after this.
    EXPECT_EQ(bag->Release(), 0u);
}

TEST(PropertyBag, ChildrenGrowAndAreReleased) {
    int destroyed = 0;
    {
        CPropertyBag parent;
        EXPECT_EQ(parent.GetChildCapacity(), 0);
        // Capacity starts at 5 and grows by half, rounded down, when the array is full: 5 + 2 = 7,
        // 7 + 3 = 10, 10 + 5 = 15.
        const int capacities[] = {5, 5, 5, 5, 5, 7, 7, 10, 10, 10, 15};
        for (int i = 0; i < 11; ++i) {
            // Children have to come from new, since the parent releases them when it is destroyed.
            auto* child = new CPropertyBag;
            // Each child holds one property that reports its end, so a count of 11 proves that the
            // children went together with their contents.
            child->AddProperty(new CTestProperty(nullptr, kInput, false, &destroyed));
            EXPECT_EQ(parent.AddChild(child), i);
            EXPECT_EQ(parent.GetChildCapacity(), capacities[i]) << "child " << i + 1;
            EXPECT_EQ(child->GetParent(), nullptr) << "AddChild does not set the parent";
        }
        EXPECT_EQ(parent.GetChildCount(), 11);
        EXPECT_NE(parent.GetChild(10), nullptr);
        EXPECT_EQ(parent.GetChild(11), nullptr);
    }
    EXPECT_EQ(destroyed, 11);
}

TEST(PropertyBag, UpdateStartsAtTheRoot) {
    CPropertyBag parent;
    auto* child = new CPropertyBag;
    ASSERT_EQ(parent.AddChild(child), 0);
    // AddChild does not make this link, and without it an update started in the child could not
    // find the root.
    child->SetParent(&parent);
    CTestProperty* top = Add(parent, VORN_TEXT("Top"), kInput, false);
    // The same identifier as in the parent: each bag looks among its own properties, so the two do
    // not clash.
    CTestProperty* inner = Add(*child, VORN_TEXT("Inner"), kInput, false);
    CTestProperty* innerDerived = Add(*child, VORN_TEXT("InnerDerived"), kFirst, false);
    innerDerived->compute = DerivedFrom(kInput);
    // Clears the calls made while the properties were added.
    top->computeCalls = inner->computeCalls = 0;

    // With false the update stays in this bag, which settles twice with one pass each, hence two
    // calls.
    EXPECT_TRUE(child->Update(false));
    EXPECT_EQ(top->computeCalls, 0);
    EXPECT_EQ(inner->computeCalls, 2);
    // With true it starts from the root and reaches the child again, which takes the inner count
    // from 2 to 4.
    EXPECT_TRUE(child->Update(true));
    EXPECT_EQ(top->computeCalls, 2) << "the root settles before and after its children";
    EXPECT_EQ(inner->computeCalls, 4);

    // A value set in the child updates the whole tree.
    CIntData value(kInput, 3);
    EXPECT_TRUE(child->SetValue(&value));
    EXPECT_EQ(top->computeCalls, 4);
    EXPECT_EQ(innerDerived->GetState(), PropertyState::DEFAULT);
    // 3 + 1, taken from the child's own input; the parent's property of the same identifier has no
    // value.
    EXPECT_EQ(innerDerived->value, 4);

    // ResetAll reaches the children.
    parent.ResetAll();
    EXPECT_EQ(inner->GetState(), PropertyState::UNDEFINED);
    EXPECT_EQ(innerDerived->GetState(), PropertyState::UNDEFINED);

    // The mark is simply handed back as it was set.
    parent.SetMark(7);
    EXPECT_EQ(parent.GetMark(), 7);
}

}  // namespace
}  // namespace VornPropertyBag
