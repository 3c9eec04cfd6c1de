#pragma once
#include "model/module/Nodlet.h"
#include "model/module/Sample.h"
#include "model/parameters/Parameter.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvik::list_test {

// Sets a text parameter and announces it as a panel or OSC does.
inline void setText(Nodlet& module, int id, const std::string& text)
{
    Parameter* p = module.getParameter(id);
    module.setParameterString(p, text);
    module.fireParameterUpdate(p, true);
}

inline std::string textOf(Nodlet& module, int id)
{
    return module.getParameter(id)->getStringValue();
}

// A signal of n zeros with 1.0 at the given positions.
inline std::vector<Sample> pulses(size_t n, std::initializer_list<size_t> at)
{
    std::vector<Sample> s(n, 0.0);
    for (size_t i : at)
        s.at(i) = 1.0;
    return s;
}

} // namespace tarvik::list_test
