/*
 * Turns the events of a block into log lines through the base class, which keeps the ring and
 * publishes the text.
 */
#include "modules/monitors/DiscreteMonitor.h"

#ifdef NODLET_DISCRETE

#include <cstdio>

namespace tarvik {

DiscreteMonitor::DiscreteMonitor() : LogMonitor(true, Layout{nullptr, kLines, true, kTextLimit})
{
    declare(kTypeId, "Discrete Monitor");
    pins(SignalDiscrete, 1, 0);
    boolParam(Freeze, "Freeze").control(Control::Checkbox).saveable(false);
    textParam(Activity, "Discrete Activity").text("nothing").control(Control::TextArea).visible(false).remote(true)
        .saveable(false);
    boolParam(ClearBuffer, "Clear Buffer").control(Control::Button).saveable(false);
}

void DiscreteMonitor::runBlock(uint64_t stamp)
{
    (void)stamp;
    takeClear();
    if (frozen()) {
        // Has work here just when takeClear emptied the log before Freeze was seen on; the emptied
        // text is then still published.
        finishBlock();
        return;
    }
    for (const DiscreteEvent& e : discreteInput(Events)) {
        // eventText_ outlives the block, which is what lets another kind of event repeat the
        // previous line. Before the first value event it is empty, so such an event adds an empty
        // line.
        if (e.kind == 0)
            std::snprintf(eventText_, sizeof eventText_, "Real value %f @ %d", e.value, static_cast<int>(e.offset));
        addLine(eventText_);
    }
    finishBlock();
}

} // namespace tarvik

#endif
