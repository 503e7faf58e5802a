/*
 * Compares the text listing of a property bag with the exact expected text, columns and tabs
 * included. Bags are filled with test properties whose state and kind are forced, so that numbers
 * without a name can be printed too. The listing is read back from the trace sink or, when a
 * stream is passed, from a temporary file. Nested bags show how the level sets the indent and
 * decides on the banner.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/Capture.h"
#include "properties/PropertyBag.h"
#include "tests/support/TestProperty.h"

namespace VornPropertyBag {
namespace {

using Fixtures::CIntData;
using Fixtures::CTestProperty;
using Fixtures::TypeId;

const char kBanner[] =
    "-----------------------------------\n"
    "---- P R O P E R T Y --- B A G ----\n"
    "-----------------------------------\n";

// A null stream sends the listing to the trace sink, which the capture holds for the length of
// this call.
std::string Dump(IVornPropertyBag* bag, int32_t level) {
    VornTest::TraceCapture capture;
    DumpPropertyBag(nullptr, bag, level);
    return capture.Text();
}

// The bag keeps the property, so the returned pointer is borrowed and ends with the bag.
CTestProperty* Add(CPropertyBag& bag, const VornChar* name, uint32_t type, bool isList, int32_t state, int32_t kind) {
    auto* property = new CTestProperty(name, TypeId(type), isList);
    EXPECT_TRUE(bag.AddProperty(property));
    property->SetKind(static_cast<PropertyKind>(kind));
    // Forced last, because adding the property runs its computation, which could replace a state
    // set earlier.
    property->ForceState(state);
    return property;
}

TEST(PropertyBagDump, EmptyBag) {
    CPropertyBag bag;
    EXPECT_EQ(Dump(&bag, 0), std::string(kBanner) + "  [BAG level: 0, # elements : 0 ]\n");
}

TEST(PropertyBagDump, NullBag) { EXPECT_EQ(Dump(nullptr, 0), "invalid argument \n"); }

TEST(PropertyBagDump, EveryStateAndKind) {
    CPropertyBag bag;
    Add(bag, VORN_TEXT("Alpha"), 1, false, 0, 0);
    Add(bag, VORN_TEXT("Hidden"), 2, false, 1, 1);  // UNUSED: not listed
    Add(bag, VORN_TEXT("Gamma"), 3, false, 2, 1)->value = 42;
    CTestProperty* list = Add(bag, VORN_TEXT("Delta"), 4, true, 3, 2);
    for (int32_t v : {8, 9}) {
        CIntData element(TypeId(4), v);
        ASSERT_TRUE(list->AddListElement(&element));
    }
    // Forced again so that the expected DEFAULT does not depend on what adding elements does to
    // the state.
    list->ForceState(3);
    // State 7 has no name and prints as UNKNOWN without a value; kind 9, on the next property,
    // leaves its column empty.
    Add(bag, VORN_TEXT("Epsilon"), 5, false, 7, 3);
    Add(bag, VORN_TEXT("Zeta"), 6, false, 3, 9)->value = 3;
    // One character wider than the 25 of the name column: the name is printed whole and pushes the
    // bar right.
    Add(bag, VORN_TEXT("A name of twenty-six chars"), 7, false, 2, 1)->value = -5;

    // The header counts seven elements while six are listed, since the unused one is still
    // counted.
    const std::string expected = std::string(kBanner) +
                                 "  [BAG level: 0, # elements : 7 ]\n"
                                 "    +- Alpha                    | UNDEFINED  | UNDEFINED  |\t0\t{undefined}\n"
                                 "    +- Gamma                    | SET        | SIMPLE     |\t0\t{42}\n"
                                 "    +- Delta                    | DEFAULT    | SELECTABLE |\t2\t <List>\n"
                                 "    +- Epsilon                  | UNKNOWN    | CONSTANT   |\t0\t{undefined}\n"
                                 "    +- Zeta                     | DEFAULT    | |\t0\t{3}\n"
                                 "    +- A name of twenty-six chars| SET        | SIMPLE     |\t0\t{-5}\n";
    EXPECT_EQ(Dump(&bag, 0), expected);

    // The same text to a stream.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    DumpPropertyBag(stream, &bag, 0);
    // A stream that was just written has to be repositioned before it can be read.
    std::rewind(stream);
    std::string written;
    char buffer[256];
    size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, stream)) > 0) written.append(buffer, length);
    std::fclose(stream);
    EXPECT_EQ(written, expected);
}

TEST(PropertyBagDump, ChildBagAtLevelOne) {
    CPropertyBag root;
    Add(root, VORN_TEXT("Root value"), 1, false, 2, 1)->value = 1;
    auto* child = new CPropertyBag;
    Add(*child, VORN_TEXT("Child list"), 2, true, 0, 1);
    ASSERT_EQ(root.AddChild(child), 0);
    child->SetParent(&root);

    EXPECT_EQ(Dump(&root, 0), std::string(kBanner) +
                                  "  [BAG level: 0, # elements : 1 ]\n"
                                  "    +- Root value               | SET        | SIMPLE     |\t0\t{1}\n"
                                  "      [BAG level: 1, # elements : 1 ]\n"
                                  "        +- Child list               | UNDEFINED  | SIMPLE     |\t0\t <List>\n");
    // From level 20 on there is no indent; only level 0 writes the banner.
    EXPECT_EQ(Dump(child, 20),
              "[BAG level: 20, # elements : 1 ]\n"
              "  +- Child list               | UNDEFINED  | SIMPLE     |\t0\t <List>\n");
    // The indent is two spaces plus four for each level, so level 19 gives 2 + 76 = 78, the last
    // step before it drops to none.
    EXPECT_EQ(Dump(child, 19).substr(0, 80), std::string(78, ' ') + "[B");
}

}  // namespace
}  // namespace VornPropertyBag
