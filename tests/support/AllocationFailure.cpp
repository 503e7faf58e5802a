/*
 * Replaces the global allocation functions of the test executable so that chosen non-throwing
 * requests return null. The two scope classes hold no state: they set the globals below,
 * AllocateOrNull reads them at each request, and the destructors switch the refusal off again.
 * Throwing requests bypass this and fail only when malloc does.
 */
#include "tests/support/AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {

size_t g_failingSize = 0;
int g_refused = 0;
int g_refusals = 0;  // 0: every one
bool g_counting = false;
long g_failingIndex = 0;
long g_seen = 0;
bool g_indexRefused = false;

void* Allocate(size_t size) {
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateOrNull(size_t size) noexcept {
    // The count is raised before the comparison and so starts at 1, which is why index 0 counts
    // without refusing.
    if (g_counting && ++g_seen == g_failingIndex) {
        g_indexRefused = true;
        return nullptr;
    }
    if (g_failingSize != 0 && size == g_failingSize && (g_refusals == 0 || g_refused < g_refusals)) {
        ++g_refused;
        return nullptr;
    }
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace VornTest {

ScopedNothrowFailure::ScopedNothrowFailure(size_t size, int times) {
    g_failingSize = size;
    g_refused = 0;
    g_refusals = times;
}

// Only the size is cleared, since 0 turns the refusal off.
ScopedNothrowFailure::~ScopedNothrowFailure() { g_failingSize = 0; }

int ScopedNothrowFailure::Refused() const { return g_refused; }

ScopedNthNothrowFailure::ScopedNthNothrowFailure(long n) {
    g_failingIndex = n;
    g_seen = 0;
    g_indexRefused = false;
    g_counting = true;
}

ScopedNthNothrowFailure::~ScopedNthNothrowFailure() {
    g_counting = false;
    g_failingIndex = 0;
}

long ScopedNthNothrowFailure::Seen() const { return g_seen; }

bool ScopedNthNothrowFailure::Refused() const { return g_indexRefused; }

}  // namespace VornTest

// All forms are replaced together, because memory from malloc has to go back through free.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
