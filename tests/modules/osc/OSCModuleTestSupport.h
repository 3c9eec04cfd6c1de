#pragma once
#include "model/context/OSCArgument.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/packet/OSCPacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::osc_module_test {

inline OSCArgument intArg(int32_t v)
{
    OSCArgument a;
    a.type = OSCArgument::Int;
    a.intValue = v;
    return a;
}

inline OSCArgument floatArg(float v)
{
    OSCArgument a;
    a.type = OSCArgument::Float;
    a.floatValue = v;
    return a;
}

inline OSCArgument textArg(const std::string& v)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue = v;
    return a;
}

// Sets a text parameter as its text box does: the text, then the listeners.
inline void setText(Nodlet& module, int id, const std::string& text)
{
    Parameter* p = module.getParameter(id);
    ASSERT_NE(p, nullptr) << id;
    module.setParameterString(p, text);
    module.fireParameterUpdate(p, true);
}

// One message as the client sends it: a bundle holding one message.
struct Received {
    std::string address;
    std::vector<OSCArgument> args;
};

inline bool readBundledMessage(const std::vector<uint8_t>& packet, Received& out)
{
    if (packet.size() < 20 || !OSCPacket::isBundle(packet.data(), packet.size()))
        return false;
    OSCPacket::Elements elements(packet.data() + 16, packet.size() - 16);
    const uint8_t* element = nullptr;
    size_t size = 0;
    if (!elements.next(element, size))
        return false;
    const char* address = nullptr;
    const uint8_t* part = nullptr;
    size_t length = 0;
    if (!OSCPacket::splitMessage(element, size, address, part, length))
        return false;
    out.address = address;
    out.args.clear();
    OSCArgumentReader::readArguments(length, part, out.args);
    return true;
}

} // namespace tarvik::osc_module_test
