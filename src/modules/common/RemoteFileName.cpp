/*
 * Lets a remote message set a module's file parameter, after the name has been checked and placed
 * in the user's folder.
 */
#include "modules/common/RemoteFileName.h"

#include "model/module/Nodlet.h"
#include "modules/common/TakeFiles.h"

#include <utility>

namespace tarvik::takes {

bool takeRemoteFileName(Nodlet& module, Parameter* file, const std::string& method,
                        const std::vector<OSCArgument>& args, const std::string& leaf)
{
    if (method != kFilenameMethod)
        return false;
    // A missing parameter or a non-string argument changes nothing, yet the message still counts
    // as handled.
    if (!file || args.empty() || args.front().type != OSCArgument::String)
        return true;
    const std::string path = remoteFileName(args.front().stringValue, leaf, module.getTypeId().c_str());
    if (path.empty())
        return true;
    module.setParameterString(file, path);
    module.fireParameterUpdate(file, true);
    return true;
}

DeclaredNodlet::RemoteMethod fileNameMethod(Nodlet& module, int32_t fileId, std::string leaf)
{
    // The module is captured by reference and must outlive the returned method; the folder name is
    // owned by the lambda, and the parameter is looked up at each call.
    return {kFilenameMethod, kFilenameHelp, [&module, fileId, leaf = std::move(leaf)](const std::vector<OSCArgument>& args) {
                takeRemoteFileName(module, module.getParameter(fileId), kFilenameMethod, args, leaf);
            }};
}

} // namespace tarvik::takes
