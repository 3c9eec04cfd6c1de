#pragma once
#include "document/MIDIFeedbackRouting.h"
#include "document/OSCRouting.h"

namespace tarvik {

// What patches keep of the OSC sender: its destinations and the modules
// routed to them, read from and made on the OSCClient singleton (the one
// the OSC client window and the canvas's "Send to OSC Servers" edit),
// created on first use with the destinations of "OSC.servers".
class OSCClientRouting : public OSCRouting {
public:
    void getServers(std::vector<int32_t>& out) override;
    bool getServer(int32_t id, std::string& name, std::string& address, uint32_t& port) override;
    void getRoutedModules(std::vector<std::string>& out, int32_t id) override;
    bool addServer(const std::string& name, const std::string& address, uint32_t port, int32_t& id) override;
    void addRoute(const std::string& uid, int32_t id) override;
};

// The MIDI device modules (MIDIDevice) as patches see them: input port
// modules list the output port modules attached to them, output port
// modules (direction 1) the input port modules they mirror.
class MIDIDeviceFeedbackRouting : public MIDIFeedbackRouting {
public:
    bool isMIDIDevice(Nodlet* module) override;
    bool isFeedbackReceiver(Nodlet* device) override;
    void getAttachedModules(Nodlet* device, std::vector<Nodlet*>& out) override;
    void getFeedbackSources(Nodlet* device, std::vector<Nodlet*>& out) override;
    // Only an input port module attaches an output port module; any other
    // pair is logged and left alone.
    void attach(Nodlet* source, Nodlet* destination) override;
};

// Installs the program's OSCClientRouting and MIDIDeviceFeedbackRouting
// (start-up, before the first patch is read); uninstallPatchRouting takes
// both away again (exit, before the OSC client goes), each only when it is
// still the one installed.
//
// Threads: the GUI thread.
void installPatchRouting();
void uninstallPatchRouting();
OSCClientRouting& programOSCRouting();
MIDIDeviceFeedbackRouting& programMIDIFeedbackRouting();

} // namespace tarvik
