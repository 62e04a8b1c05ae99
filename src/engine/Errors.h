#pragma once
// Errors raised at the point of use for bad data: missing references, bad indexes.
// The frame loop catches them per hook and logs one line.

#include <stdexcept>
#include <string>

namespace engine {

class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

[[noreturn]] void ThrowIndexError(long long index, size_t size, const char* what);

// Checked element access for containers the game indexes with scene or run-time data.
template <class C>
auto& At(C& container, long long index, const char* what = "array") {
    if (index < 0 || static_cast<size_t>(index) >= container.size())
        ThrowIndexError(index, container.size(), what);
    return container[static_cast<size_t>(index)];
}

}  // namespace engine
