#pragma once
#include "model/module/DeclaredNodlet.h"

#include <string>
#include <vector>

namespace tarvik {

// "Comment": a free text placed in a patch as a note. No pins, no
// processing; the text is its one string parameter (saved with the patch
// and presets) and can be set over OSC ("comment_set").
//
// Threads: oscMessage on the OSC receive thread (it sets the parameter at
// once); the rest as any module.
class NodletComment : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Comment";
    enum Param { Text };

    NodletComment();

    void process() override {}
    void processSample() override {}

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
};

} // namespace tarvik
