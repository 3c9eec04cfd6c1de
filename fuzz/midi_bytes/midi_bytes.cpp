// The MIDI driver's byte parser as any program on the machine can feed it:
// the input is cut into packets (each led by one length byte), parsed into
// the input ring and the system-exclusive buffer, taken out now and then
// as the block thread would, and also handed to an output driver, which
// cuts runs into messages. Whatever the bytes, ring entries carry a status
// byte, the ring never holds more than it can, the sysex buffer never hands
// out more than it holds, and nothing reads outside the input.
#include "FuzzSupport.h"
#include "devices/midi/MIDIDriver.h"
#include "platform/midi/PMIDIInProcess.h"
#include "util/Log.h"

#include <vector>

namespace {

using namespace tarvik;

struct Setup {
    PMIDIInProcess service;
    PMIDIEndpoint destination = 0;
    MIDIDriver* output = nullptr;

    Setup()
    {
        Log::setSink([](Log::Level, const std::string&) {}, true);
        PMIDIBackend::install(&service);
        destination = service.addDestination("Fuzz");
        MIDIDriver::createClient();
        output = new MIDIDriver(false, false);
        output->openOutput(MIDIDriver::portInfos().front().id);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = setup();
    MIDIDriver input(true);
    input.setActive(true);
    std::vector<uint8_t> sysex(MIDIDriver::kSysexSize);
    size_t pos = 0;
    size_t packets = 0;
    size_t held = 0;
    while (pos < size) {
        const size_t length = data[pos++];
        const size_t n = length < size - pos ? length : size - pos;
        // Exactly the packet's bytes, so that reads past its end are found.
        std::vector<uint8_t> bytes(data + pos, data + pos + n);
        const PMIDIPacket packet{uint64_t(packets) + 1, bytes.data(), bytes.size()};
        input.readPackets(&packet, 1);
        s.output->sendBytes(bytes.data(), bytes.size());
        pos += n;
        if (++packets % 3 == 0) {
            MIDIRingEntry e;
            size_t count = 0;
            while (input.takeEntry(e)) {
                NODLET_FUZZ_CHECK(e.status >= 0x80 && e.status != 0xF0);
                NODLET_FUZZ_CHECK(++count < MIDIDriver::kRingSize);
            }
            const size_t taken = input.takeSysex(sysex.data(), sysex.size());
            NODLET_FUZZ_CHECK(taken < MIDIDriver::kSysexSize);
            held += taken;
        }
    }
    input.takeDropped();
    s.service.clearSent();
    (void)held;
    return 0;
}
