#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class Nodlet;

// The toolkit's translation of a text of the canvas (UTF-8).
std::string translated(const char* text);
// The name of a module's pin from its pin records (empty when the pin has
// none or does not exist). A pin of the shown group itself is named from the
// opposite list: inside the group its inputs are sources.
std::string pinName(Nodlet* module, int32_t direction, int32_t index, bool groupOwnPin);

} // namespace tarvik
