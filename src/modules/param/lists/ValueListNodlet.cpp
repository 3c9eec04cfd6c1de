#include "modules/param/lists/ValueListNodlet.h"

#include "model/parameters/Parameter.h"
#include "modules/param/lists/ValueListText.h"

namespace tarvik {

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

void ValueListNodlet::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back(kValueListSetMethod);
}

bool ValueListNodlet::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method != kValueListSetMethod)
        return false;
    help = kValueListSetHelp;
    return true;
}

void ValueListNodlet::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    if (!handleValueListSet(*this, valuesId_, address, args))
        DeclaredNodlet::oscMessage(address, args);
}

} // namespace tarvik
