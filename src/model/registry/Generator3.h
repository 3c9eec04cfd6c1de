#pragma once
#include "model/registry/Generator.h"

namespace tarvik {

// Generator of a module class built from three stored arguments, in the
// order of the constructor's parameters.
template <class T, class A1, class A2, class A3>
class Generator3 : public Generator {
public:
    Generator3(A1 a1, A2 a2, A3 a3) : a1_(a1), a2_(a2), a3_(a3) {}

    Nodlet* create() const override { return new T(a1_, a2_, a3_); }

    const A1& argument1() const { return a1_; }
    const A2& argument2() const { return a2_; }
    const A3& argument3() const { return a3_; }

private:
    A1 a1_;
    A2 a2_;
    A3 a3_;
};

} // namespace tarvik
