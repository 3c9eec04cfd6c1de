#pragma once
#include "model/registry/Generator.h"

namespace tarvik {

// Generator of a module class built without arguments (or with its
// constructor's default arguments).
template <class T>
class Generator0 : public Generator {
public:
    Generator0() = default;

    Nodlet* create() const override { return new T(); }
};

} // namespace tarvik
