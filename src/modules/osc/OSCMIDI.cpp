/*
 * MIDI events travel in both directions between the module's pins and OSC. Received messages are
 * decoded on the receive thread and pushed into a ring, and blockStep moves them to the output.
 * The same step sends the input's events through the OSC client. It is reached from process when
 * the output is pulled, or from clockTick when nothing is connected there.
 */
#include "modules/osc/OSCMIDI.h"

#include "engine/NodletRunState.h"
#include "osc/client/OSCClient.h"
#include "osc/packet/OSCSendArgument.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

namespace tarvik {

namespace {

// Going through unsigned keeps the low 8 bits of negative ints too: 300 gives 44 and -1 gives 255.
uint8_t midiByteOf(const OSCArgument& a)
{
    return a.type == OSCArgument::Int ? static_cast<uint8_t>(static_cast<uint32_t>(a.intValue) & 0xFFu) : 0;
}

} // namespace

OSCMIDI::OSCMIDI() : clock_(*this, *this, ClockAttachment::Side::Post)
{
    declare(kTypeId, "OSC MIDI");
    pins(SignalMIDI, 1, 1);
    boolParam(SendDetune, "Send detune parameter").value(1);
}

OSCMIDI::~OSCMIDI()
{
    // Done in the body, while every member still exists. clock_ is declared first and so is
    // destroyed last, after the ring and the flags.
    clock_.detach();
}

void OSCMIDI::initialize()
{
    clock_.attach();
}

void OSCMIDI::preDSPInfoChanged()
{
    clock_.beforeSettingsChange();
}

void OSCMIDI::dspInfoChanged()
{
    clock_.afterSettingsChange();
}

void OSCMIDI::start()
{
    running_.store(true, std::memory_order_release);
}

void OSCMIDI::stop()
{
    running_.store(false, std::memory_order_release);
}

void OSCMIDI::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.emplace_back(kMethod);
}

bool OSCMIDI::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method != kMethod)
        return false;
    help = "Send MIDI data as the 3 data bytes of MIDI.\nOptionally sending the detune parameter as a fourth "
           "parameter :\n[int, int, int, float]";
    return true;
}

bool OSCMIDI::eventOf(const std::vector<OSCArgument>& args, MIDIEvent& out)
{
    // On a wrong count, out is left untouched.
    if (args.size() < 3 || args.size() > 4)
        return false;
    out = MIDIEvent();
    out.status = midiByteOf(args[0]);
    out.data1 = midiByteOf(args[1]);
    out.data2 = midiByteOf(args[2]);
    out.hostTime = PHostTimeNanos();
    // A fourth argument that is not a float is ignored, and cents keeps its default.
    if (args.size() == 4 && args[3].type == OSCArgument::Float)
        out.cents = args[3].floatValue;
    return true;
}

void OSCMIDI::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    // While stopped, "MIDI" messages take the same path as unknown methods.
    if (oscMethodOf(address) != kMethod || !running_.load(std::memory_order_acquire)) {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    MIDIEvent e;
    if (!eventOf(args, e))
        return;
    bool logDrop = false;
    {
        // The ring allows a single producer, so pushes are serialised here. The lock also covers
        // dropping_, and the log call comes after its release.
        MutexLocker hold(producers_);
        const bool kept = received_.push(e);
        if (!kept)
            dropped_.fetch_add(1, std::memory_order_relaxed);
        logDrop = !kept && !dropping_;
        dropping_ = !kept;
    }
    if (logDrop)
        Log::error("OSC MIDI %s: more than %zu events waiting, dropping the newest (%llu so far)", uidRef().c_str(),
                   kQueueCapacity, static_cast<unsigned long long>(droppedMessages()));
}

void OSCMIDI::process()
{
    blockStep(getCurrentStamp());
}

void OSCMIDI::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // With a cable on the output, process does the work instead. Without one nothing pulls the
    // module, so the tick gathers the inputs itself.
    if (getProcessingMode() != ModeProcess || outputPins().empty() || outputPins()[0].connections > 0 ||
        NodletRunState::tickLeft(*this, stamp))
        return;
    gatherInputs(stamp, true);
    blockStep(stamp);
}

// The input's events leave once per block stamp however often the step
// runs for it; the received events go out at the block's start.
void OSCMIDI::blockStep(uint64_t stamp)
{
    // A second step with the same stamp sends nothing again but may still take received events.
    if (stamp != lastSent_) {
        OSCClient* client = OSCClient::existing();
        const bool detune = param(SendDetune).flag();
        for (const MIDIEvent& e : midiInput(0)) {
            if (!client)
                break;
            const OSCSendArgument args[4] = {OSCSendArgument::ofInt(e.status), OSCSendArgument::ofInt(e.data1),
                                             OSCSendArgument::ofInt(e.data2), OSCSendArgument::ofFloat(e.cents)};
            client->sendMIDIMessage(this, kMethod, args, detune ? 4 : 3);
        }
        // Set even without a client, so those input events are not sent later.
        lastSent_ = stamp;
    }
    std::vector<MIDIEvent>& out = midiOutput(0);
    MIDIEvent e;
    // The limit is tested before pop, so no event is removed and then lost. A full ring of 256
    // empties in 8 blocks.
    for (size_t n = 0; n < kEventsPerBlock && received_.pop(e); ++n) {
        e.offset = 0;
        out.push_back(e);
    }
}

} // namespace tarvik
