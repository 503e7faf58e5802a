// Makes the component's non-throwing allocations of one size fail, so that
// the paths that report an allocation failure can be tested. The test
// executable replaces the global allocation functions for this (all of them
// forward to malloc and free).
#ifndef VORN_TESTS_ALLOCATIONFAILURE_H
#define VORN_TESTS_ALLOCATIONFAILURE_H

#include <cstddef>

namespace VornTest {

class ScopedNothrowFailure {
public:
    // While in scope, every `new (std::nothrow)` of exactly `size` bytes
    // (single object or array) returns null.
    explicit ScopedNothrowFailure(size_t size);
    ~ScopedNothrowFailure();
    ScopedNothrowFailure(const ScopedNothrowFailure&) = delete;
    ScopedNothrowFailure& operator=(const ScopedNothrowFailure&) = delete;

    // How many allocations were refused so far.
    int Refused() const;
};

}  // namespace VornTest

#endif
