/*
 * Supplies the base class's send step with one float or int argument for each input that has a
 * value.
 */
#include "modules/osc/OSCCreator.h"

namespace tarvik {

OSCCreator::OSCCreator(uint32_t n, int32_t discrete) : OSCCreatorBase(n, discrete, kMaxSize)
{
    declare(oscShapeTypeId(kTypeIds, {n_, discrete_ ? 1 : 0}, "com.tarvik.OSCCreator"), "OSC Creator")
        .removeFlags(FlagRandomize);
    boolParam(ForceInt, "Force int parameters");
}

OSCCreator::~OSCCreator()
{
    leaveClock();
}

bool OSCCreator::makeArgument(uint32_t k, double x, bool hasValue, OSCSendArgument& out)
{
    (void)k;
    if (!hasValue)
        return false;
    // The flag is read again for every argument; an input of -2.7 goes out as the float -2.7 or
    // the int -2.
    out = param(ForceInt).flag() ? OSCSendArgument::ofInt(toInt(x))
                                                     : OSCSendArgument::ofFloat(toFloat(x));
    return true;
}

} // namespace tarvik
