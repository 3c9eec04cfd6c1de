#pragma once
#include "model/registry/Generator.h"

namespace tarvik {

// Generator of a module class built from one stored argument.
template <class T, class A1>
class Generator1 : public Generator {
public:
    explicit Generator1(A1 a1) : a1_(a1) {}

    Nodlet* create() const override { return new T(a1_); }

    const A1& argument1() const { return a1_; }

private:
    A1 a1_;
};

} // namespace tarvik
