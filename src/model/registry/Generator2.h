#pragma once
#include "model/registry/Generator.h"

namespace tarvik {

// Generator of a module class built from two stored arguments, in the order
// of the constructor's parameters.
template <class T, class A1, class A2>
class Generator2 : public Generator {
public:
    Generator2(A1 a1, A2 a2) : a1_(a1), a2_(a2) {}

    Nodlet* create() const override { return new T(a1_, a2_); }

    const A1& argument1() const { return a1_; }
    const A2& argument2() const { return a2_; }

private:
    A1 a1_;
    A2 a2_;
};

} // namespace tarvik
