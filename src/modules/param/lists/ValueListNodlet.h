#pragma once
#include "model/module/DeclaredNodlet.h"

#include <string>
#include <vector>

namespace tarvik {

// What the list modules share: the "value_list_set" OSC method on their
// text parameter valuesId, the pins of the sample or the discrete form, and
// announcing a text parameter they set themselves. Threads as Nodlet's.
class ValueListNodlet : public DeclaredNodlet {
public:
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

protected:
    explicit ValueListNodlet(int valuesId) : valuesId_(valuesId) {}

    // Discrete pins when discrete (only where the discrete type exists), else sample pins.
    void listPins(int discrete, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);
    // Sets the text parameter id and announces it with the owner told.
    void publishText(int id, const std::string& text);

private:
    int valuesId_;
};

} // namespace tarvik
