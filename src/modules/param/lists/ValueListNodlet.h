#pragma once
#include "model/module/DeclaredNodlet.h"

#include <string>
#include <vector>

namespace tarvik {

// What the list modules share: the OSC method "value_list_set", whose first
// argument, when it is a string, else "", becomes the text parameter
// valuesId, announced with the owner told (OSC receive thread); the pins of
// the sample or the discrete form; announcing a text parameter they set
// themselves. Threads otherwise as Nodlet's.
class ValueListNodlet : public DeclaredNodlet {
protected:
    explicit ValueListNodlet(int valuesId);

    // Discrete pins when discrete (only where the discrete type exists), else sample pins.
    void listPins(int discrete, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);
    // Sets the text parameter id and announces it with the owner told.
    void publishText(int id, const std::string& text);
};

} // namespace tarvik
