/*
 * Gives the math modules their common declaration, rename and event sending. declareForm() belongs
 * in the constructor, and the caller must go by its result, since without discrete signals it
 * makes the audio form whatever was asked.
 */
#include "modules/math/MathNodlet.h"

#include "model/events/EventOverflow.h"

namespace tarvik {

int MathNodlet::declareForm(int discrete, const TypeIdFor<int> (&ids)[2], const char* name,
                            std::vector<std::string> inputs, std::vector<std::string> outputs, MathFormFlags flags)
{
#ifdef NODLET_DISCRETE
    if (discrete) {
        declare(typeIdFor(ids, 1), name).addFlags(flags.discrete).removeFlags(flags.removed);
        pins(SignalDiscrete, std::move(inputs), std::move(outputs));
        return 1;
    }
#else
    (void)discrete;
#endif
    declare(typeIdFor(ids, 0), name).addFlags(flags.sample).removeFlags(flags.removed);
    pins(SignalSample, std::move(inputs), std::move(outputs));
    return 0;
}

void MathNodlet::renameAfterChoice(int32_t id, const char* label)
{
    // An id for all parameters at once is not 0, so it leaves the name alone.
    if (id == 0 && label)
        requestRename(label);
}

#ifdef NODLET_DISCRETE
void MathNodlet::sendValue(int port, uint32_t offset, double value)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    // A list that is full drops and counts the event rather than growing on
    // the processing thread.
    pushBounded(discreteOutput(port), e);
}
#endif

} // namespace tarvik
