// Fuzzes the OSC receive path: cutting a datagram into bundles and messages,
// dispatching every address through the pattern matcher, and reading the
// arguments of every message with both readers.
#include "osc/server/OSCAddressSpace.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/server/OSCReceiver.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarvik;

void readBoth(const char*, void*, size_t length, const uint8_t* bytes, OSCTimeTag, const sockaddr_in*)
{
    std::vector<OSCArgument> args;
    OSCArgumentReader::readArguments(length, bytes, args);
    OSCArgument first;
    OSCArgumentReader::readFirstArgument(length, bytes, first);
}

struct Setup {
    Setup()
    {
        Log::setSink([](Log::Level, const std::string&) {}, true);
        for (const char* name : {"play", "open", "a", "abc", "osc_1", ""})
            OSCAddressSpace::newMethod(name, &root, &readBoth, nullptr);
        OSCContainer* group = OSCAddressSpace::newContainer("My_Group", &root);
        OSCContainer* module = OSCAddressSpace::newContainer("Osc_1", group);
        for (const char* name : {"Cut_Off", "Gain", "Gain_1"})
            OSCAddressSpace::newMethod(name, module, &readBoth, nullptr);
        receiver.setRoot(&root);
    }
    OSCContainer root;
    OSCReceiver receiver;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    OSCPacketBuffer* buffer = setup.receiver.takeBuffer();
    if (!buffer)
        return 0;
    buffer->length = size < OSCPacketBuffer::kCapacity ? size : OSCPacketBuffer::kCapacity;
    std::memcpy(buffer->data, data, buffer->length);
    setup.receiver.processDatagram(buffer);

    // The matcher alone: the input split at its first NUL into pattern and name.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    if (split != std::string_view::npos)
        OSCAddressSpace::patternMatch(text.substr(0, split), text.substr(split + 1));
    return 0;
}
