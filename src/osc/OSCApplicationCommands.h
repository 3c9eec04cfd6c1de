#pragma once
#include "osc/server/OSCContainer.h"
#include "osc/packet/OSCTimeTag.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr_in;

namespace tarvik {

struct OSCArgument;
struct DispatchRecord;

// The fixed application commands of the OSC address space: the root methods
// "play", "open", "file_import", "file_save", "file_saveas",
// "file_savecopy", "offline_set", "mediapool_load" and "mediapool_unload",
// and "/Preferences/DSP/alwaysUseDeviceSampleRate",
// "audioConverterComplexity" and "audioConverterQuality".
//
// The callbacks run on the receive thread under "OSCO": they log the
// incoming line, check the argument and post a record to the main dispatch
// queue for the GUI thread (the DSP preferences go to the audio device at
// once). "play" and "offline_set" carry the requested state, so repeated
// requests never toggle back. File paths are taken only inside the document
// and media folders (OSCPathPolicy); refusals are logged. At most kBurst
// records are posted in a burst (kBurst a second on average); the rest are
// refused with a log line, so a flood cannot fill the GUI thread's queue.
class OSCApplicationCommands {
public:
    static constexpr int kBurst = 50;

    // Adds the methods to an empty root; preferences and dsp get the two
    // containers. GUI thread, before the receive thread runs.
    static void build(OSCContainer* root, OSCContainer*& preferences, OSCContainer*& dsp);
    // The help text of a root command; false for any other name.
    static bool getHelp(const std::string& method, std::string& help);

    // The requested on/off state of "play" and "offline_set": int 1, float
    // 1.0, or the text "TRUE" or "true" mean on.
    static bool requestedState(const OSCArgument& argument);

private:
    static void onPlay(const char*, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*);
    static void onOffline(const char*, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*);
    static void onPathCommand(const char*, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*);
    static void onSave(const char*, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*);
    static void onPreference(const char*, void*, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*);
    // Posts to the main dispatch queue when the burst allows it.
    static void post(const DispatchRecord& record, const char* address);
};

} // namespace tarvik
