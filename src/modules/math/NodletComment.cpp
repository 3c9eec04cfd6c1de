/*
 * Declares a module that holds one text parameter and lets OSC write it through "comment_set",
 * passing other messages on to the base class.
 */
#include "modules/math/NodletComment.h"

#include "model/parameters/Parameter.h"

namespace tarvik {

NodletComment::NodletComment()
{
    declare(kTypeId, "Comment").flags(FlagPresets | FlagOffline | FlagStepByStep);
    textParam(Text, "Comment: ").control(Control::TextArea).visible(true).remote(true);
}

void NodletComment::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back("comment_set");
}

bool NodletComment::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "comment_set") {
        help = "Set the comment:\n[string]";
        return true;
    }
    return false;
}

void NodletComment::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method != "comment_set") {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    Parameter* p = getParameter(Text);
    // A first argument that is not a string is ignored, as is a message without arguments. An
    // empty string is accepted and clears the comment.
    if (p && !args.empty() && args.front().type == OSCArgument::String) {
        setParameterString(p, args.front().stringValue);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
