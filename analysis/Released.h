// Holds one reference of an interface (anything with Release) and releases
// it when it goes out of scope; `object` is the pointer, null when none.
#ifndef VORN_ANALYSIS_RELEASED_H
#define VORN_ANALYSIS_RELEASED_H

namespace vorn::analysis {

template <class Interface>
struct Released {
    Interface* object = nullptr;
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released() {
        if (object) object->Release();
    }
};

}  // namespace vorn::analysis

#endif
