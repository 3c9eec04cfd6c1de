#pragma once

namespace tarvik {

class Parameter;

// One parameter link as the pool records it: the listener follows the
// producer. Neither pointer is owned. Equal when both pointers are equal.
struct ParameterLink {
    Parameter* producer = nullptr;
    Parameter* listener = nullptr;

    bool operator==(const ParameterLink& other) const = default;
};

} // namespace tarvik
