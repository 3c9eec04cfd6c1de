#pragma once
#include "model/context/OSCArgument.h"
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::takes {

// The OSC method of the recording modules that names the file of their next
// take, and its help text.
inline constexpr const char* kFilenameMethod = "filename_set";
inline constexpr const char* kFilenameHelp = "Set the filename for recording:\n[string]";

// A "filename_set" message (method as oscMethodOf gives it): sets the
// module's file parameter to a plain file name inside the user's folder leaf
// (remoteFileName: a peer may name nothing else) and tells its listeners.
// False for another method, so the caller passes the message on; true for
// this one even when its argument is refused. GUI thread (OSC messages).
bool takeRemoteFileName(Nodlet& module, Parameter* file, const std::string& method,
                        const std::vector<OSCArgument>& args, const std::string& leaf);

// The declared "filename_set" of a module whose text parameter fileId names
// its file: a peer may name a plain file inside the user's folder leaf,
// nothing else. In the module's constructor:
//     remoteMethod(takes::fileNameMethod(*this, File, kRecordingsFolder));
DeclaredNodlet::RemoteMethod fileNameMethod(Nodlet& module, int32_t fileId, std::string leaf);

} // namespace tarvik::takes
