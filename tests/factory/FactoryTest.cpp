// CreateObject and the analyzer's Initialize when memory is short: they
// answer kEOutOfMemory and nothing is thrown to the caller.
#include <gtest/gtest.h>

#include <cstddef>

#include "analyzer/ContentAnalyzer.h"
#include "beat/BeatDetector.h"
#include "finder/ContentFinder.h"
#include "sampling/AudioDataAnalyzer.h"
#include "sampling/VideoTimeAnalyzer.h"
#include "tests/support/AllocationFailure.h"
#include "VornComponent.h"

namespace VornMultiZodivEruverter {
namespace {

// The size must be that of the class behind classId, because it selects the allocation that the
// test makes fail.
struct ClassCase {
    const char* name;
    const CLSID* classId;
    size_t size;
};

const ClassCase kClassCases[] = {
    {"analyzer", &CLSID_VornContentAnalyzer, sizeof(CVornContentAnalyzer)},
    {"finder", &CLSID_VornContentFinder, sizeof(CVornContentFinder)},
    {"beat detector", &CLSID_VornBeatDetector, sizeof(CVornBeatDetector)},
};

TEST(Factory, EveryClassFailsCleanlyWhenItsObjectCannotBeHad) {
    for (const ClassCase& entry : kClassCases) {
        SCOPED_TRACE(entry.name);
        // A non-null start value shows that a failing CreateObject itself writes null to the
        // output pointer.
        void* object = reinterpret_cast<void*>(0x1);
        {
            // The inner block ends the failure before the second CreateObject, which has to
            // succeed.
            VornTest::ScopedNothrowFailure failure(entry.size);
            VornCom::HResult result = VornCom::kSOk;
            EXPECT_NO_THROW(result = CreateObject(entry.classId, &object));
            EXPECT_EQ(result, VornCom::kEOutOfMemory);
            // Exactly one refusal ties the error to the object's own allocation and rules out a
            // retry.
            EXPECT_EQ(failure.Refused(), 1);
        }
        EXPECT_EQ(object, nullptr);
        // With memory to spare the same call succeeds.
        ASSERT_EQ(CreateObject(entry.classId, &object), VornCom::kSOk);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<VornCom::IUnknown*>(object)->Release(), 0u);
    }
}

TEST(Factory, AnalyzerInitializeReportsAMissingSampleAnalyzer) {
    // Each size gets a new analyzer, because one whose Initialize has failed keeps that answer.
    for (size_t size : {sizeof(CVideoTimeAnalyzer), sizeof(CAudioDataAnalyzer)}) {
        IVornContentAnalyzer* analyzer = nullptr;
        // Created before the failure is in force, so only Initialize meets it.
        ASSERT_EQ(CreateObject(&CLSID_VornContentAnalyzer, reinterpret_cast<void**>(&analyzer)), VornCom::kSOk);
        {
            VornTest::ScopedNothrowFailure failure(size);
            EXPECT_EQ(analyzer->Initialize(), VornCom::kEOutOfMemory);
            EXPECT_GE(failure.Refused(), 1);
        }
        // The failure has ended by now, so the error comes from the remembered result and not from
        // a new shortage.
        EXPECT_EQ(analyzer->Initialize(), VornCom::kEOutOfMemory);  // answers as the first call
        // A count of 0 shows that the failed Initialize left no extra reference behind.
        EXPECT_EQ(analyzer->Release(), 0u);
    }
}

}  // namespace
}  // namespace VornMultiZodivEruverter
