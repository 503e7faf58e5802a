// Makes the component's non-throwing allocations of one size, or the n-th
// one, fail, so that the paths that report an allocation failure can be
// tested. The test
// executable replaces the global allocation functions for this (all of them
// forward to malloc and free).
#ifndef VORN_TESTS_ALLOCATIONFAILURE_H
#define VORN_TESTS_ALLOCATIONFAILURE_H

#include <cstddef>

namespace VornTest {

class ScopedNothrowFailure {
public:
    // While in scope, every `new (std::nothrow)` of exactly `size` bytes
    // (single object or array) returns null; with `times` above 0, only the
    // first `times` of them (what follows, an error's text, may share the size).
    explicit ScopedNothrowFailure(size_t size, int times = 0);
    ~ScopedNothrowFailure();
    ScopedNothrowFailure(const ScopedNothrowFailure&) = delete;
    ScopedNothrowFailure& operator=(const ScopedNothrowFailure&) = delete;

    // How many allocations were refused so far.
    int Refused() const;
};

// While in scope, counts every `new (std::nothrow)` and makes the n-th one
// (counting from 1; 0 none) return null.
class ScopedNthNothrowFailure {
public:
    explicit ScopedNthNothrowFailure(long n);
    ~ScopedNthNothrowFailure();
    ScopedNthNothrowFailure(const ScopedNthNothrowFailure&) = delete;
    ScopedNthNothrowFailure& operator=(const ScopedNthNothrowFailure&) = delete;

    // Non-throwing allocations asked for so far, the refused one included.
    long Seen() const;
    bool Refused() const;
};

// Runs `scenario` once to count its non-throwing allocations, then once per
// allocation with that one failing, in the manner of SQLite's malloc tests.
// Returns the count (every run must have ended without a crash; what the
// scenario checks, it checks itself).
template <class Scenario>
long FailEachAllocation(Scenario scenario) {
    long count = 0;
    {
        ScopedNthNothrowFailure counting(0);
        scenario();
        count = counting.Seen();
    }
    for (long n = 1; n <= count; ++n) {
        ScopedNthNothrowFailure failure(n);
        scenario();
    }
    return count;
}

}  // namespace VornTest

#endif
