/*
 * Lets patches read and remake two kinds of routing through installed services. The OSC half
 * forwards to the OSCClient singleton and converts ports between its signed type and the
 * interface's unsigned one; the MIDI half casts modules to MIDIDevice and appends nothing for
 * other modules. Both service objects are function-local statics, so each keeps one address, which
 * uninstalling compares with the service installed at that moment.
 */
#include "modules/PatchRouting.h"

#include "devices/midi/MIDIDevice.h"
#include "osc/client/OSCClient.h"
#include "util/Log.h"

#include <limits>

namespace tarvik {

void OSCClientRouting::getServers(std::vector<int32_t>& out)
{
    OSCClient::instance()->getServers(out);
}

bool OSCClientRouting::getServer(int32_t id, std::string& name, std::string& address, uint32_t& port)
{
    int32_t given = 0;
    // A negative port has no unsigned form, so such a server counts as not found; name and address
    // may already have been written by then.
    if (!OSCClient::instance()->getServer(id, name, address, given) || given < 0)
        return false;
    port = static_cast<uint32_t>(given);
    return true;
}

void OSCClientRouting::getRoutedModules(std::vector<std::string>& out, int32_t id)
{
    OSCClient::instance()->getRoutedModules(out, id);
}

bool OSCClientRouting::addServer(const std::string& name, const std::string& address, uint32_t port, int32_t& id)
{
    // The client takes a signed port, so a value above 2147483647 is refused before the cast could
    // turn it negative.
    if (port > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;
    // Every open client window lists the new destination.
    return OSCClient::instance()->addServer(name, address, static_cast<int32_t>(port), id, nullptr);
}

void OSCClientRouting::addRoute(const std::string& uid, int32_t id)
{
    OSCClient::instance()->addRoute(uid, id);
}

bool MIDIDeviceFeedbackRouting::isMIDIDevice(Nodlet* module)
{
    return dynamic_cast<MIDIDevice*>(module) != nullptr;
}

bool MIDIDeviceFeedbackRouting::isFeedbackReceiver(Nodlet* device)
{
    auto* midi = dynamic_cast<MIDIDevice*>(device);
    return midi && midi->getDirection() == 1;
}

void MIDIDeviceFeedbackRouting::getAttachedModules(Nodlet* device, std::vector<Nodlet*>& out)
{
    if (auto* midi = dynamic_cast<MIDIDevice*>(device))
        out.insert(out.end(), midi->attachedOutputs().begin(), midi->attachedOutputs().end());
}

void MIDIDeviceFeedbackRouting::getFeedbackSources(Nodlet* device, std::vector<Nodlet*>& out)
{
    if (auto* midi = dynamic_cast<MIDIDevice*>(device))
        out.insert(out.end(), midi->attachedTo().begin(), midi->attachedTo().end());
}

void MIDIDeviceFeedbackRouting::attach(Nodlet* source, Nodlet* destination)
{
    auto* input = dynamic_cast<MIDIDevice*>(source);
    auto* output = dynamic_cast<MIDIDevice*>(destination);
    if (!input || !output)
        return;
    // Direction 0 is an input port module and 1 an output port module. A pair with the wrong
    // directions is logged and not made, while a null or non-MIDI module has already been dropped
    // above without a log line.
    if (input->getDirection() != 0 || output->getDirection() != 1) {
        Log::error("MIDI feedback from %s (%s) to %s (%s) not made: it runs from a MIDI input to a MIDI output",
                   input->getName().c_str(), input->uidRef().c_str(), output->getName().c_str(),
                   output->uidRef().c_str());
        return;
    }
    // Keeps the output's list of the inputs it mirrors in step.
    input->attachModule(output);
}

OSCClientRouting& programOSCRouting()
{
    static OSCClientRouting routing;
    return routing;
}

MIDIDeviceFeedbackRouting& programMIDIFeedbackRouting()
{
    static MIDIDeviceFeedbackRouting routing;
    return routing;
}

void installPatchRouting()
{
    OSCRouting::install(&programOSCRouting());
    MIDIFeedbackRouting::install(&programMIDIFeedbackRouting());
}

void uninstallPatchRouting()
{
    // A service that somebody else has installed since then stays in place.
    if (OSCRouting::installed() == &programOSCRouting())
        OSCRouting::install(nullptr);
    if (MIDIFeedbackRouting::installed() == &programMIDIFeedbackRouting())
        MIDIFeedbackRouting::install(nullptr);
}

} // namespace tarvik
