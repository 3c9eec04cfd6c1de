/*
 * Formats a pin label through a fresh stream: "Cutoff" and 22050.0 give "Cutoff [0, 22050]".
 */
#include "modules/audio/common/AudioModuleText.h"

#include <sstream>

namespace tarvik {

std::string AudioModuleText::withRange(const std::string& name, double upper)
{
    std::ostringstream text;
    text << name << " [0, " << upper << "]";
    return text.str();
}

} // namespace tarvik
