#pragma once
#include <string>

namespace tarvik {

class Parameter;

// The full name of a parameter as the link window shows it: the names of the
// enclosing groups from the top one down, the module's name, each followed by
// "." (empty names skipped with their dot, no dot after the module), then
// " [", the parameter's name and "]": "Main.Voice.Osc_0 [Gain]". A parameter
// without a module gives its owner's name instead. Rewrites out. GUI thread.
void qualifiedParameterName(const Parameter* parameter, std::string& out);

} // namespace tarvik
