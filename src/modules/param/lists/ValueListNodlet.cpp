/*
 * Gives the list modules a shared way to receive and announce text: the OSC handler set up in the
 * constructor ends in publishText(), which sets the parameter before firing its update.
 */
#include "modules/param/lists/ValueListNodlet.h"

#include "model/parameters/Parameter.h"

namespace tarvik {

ValueListNodlet::ValueListNodlet(int valuesId)
{
    auto take = [this, valuesId](const std::vector<OSCArgument>& args) {
        // Derived constructors declare the parameter after this one has run, so it is looked up
        // per message rather than once here.
        if (!getParameter(valuesId))
            return;
        const bool text = !args.empty() && args.front().type == OSCArgument::String;
        publishText(valuesId, text ? args.front().stringValue : std::string());
    };
    remoteMethod({"value_list_set", "Set the value list :\n[string]", take});
}

void ValueListNodlet::listPins(int discrete, const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs)
{
#ifdef NODLET_DISCRETE
    if (discrete) {
        pins(SignalDiscrete, inputs, outputs);
        return;
    }
#endif
    (void)discrete;
    pins(SignalSample, inputs, outputs);
}

void ValueListNodlet::publishText(int id, const std::string& text)
{
    Parameter* p = getParameter(id);
    setParameterString(p, text);
    fireParameterUpdate(p, true);
}

} // namespace tarvik
