/*
 * Turns incoming OSC messages into records for the main dispatch queue. build() binds each address
 * to a callback, and the callbacks share one pattern: read the first argument, log the message
 * with its outcome, reject a value they cannot use, then pass the request on. Callbacks that take
 * a file path send the text through confined() first, and only the resolved path goes into the
 * record. The six plain path commands share onPathCommand() and are told apart by a code in their
 * user datum. post() spends from one shared Budget, while onPreference() calls the installed
 * device settings directly.
 */
#include "osc/OSCApplicationCommands.h"

#include "engine/queues/DispatchRecord.h"
#include "engine/queues/MainDispatchQueue.h"
#include "osc/server/OSCAddressSpace.h"
#include "model/context/OSCArgument.h"
#include "osc/OSCDeviceSettings.h"
#include "osc/server/OSCPathPolicy.h"
#include "osc/server/OSCServer.h"
#include "util/Log.h"

#include <chrono>
#include <cstring>

namespace tarvik {

namespace {

struct Help {
    const char* method;
    const char* first;
    const char* parameters;
};

constexpr const char* kPathLine = " filePath : string - the absolute path on the remote machine (platform-dependant)";
constexpr const char* kStateLine =
    " play : integer, float or string - 1/\"true\" to start audio, 0/\"false\" to stop it.";

// Read by getHelp() alone. build() does not look here, so a new root method needs an entry in this
// table as well as its registration.
constexpr Help kHelp[] = {
    {"play", "Starts/stops the audio engine.", kStateLine},
    {"open", "Open a .nodlet file.", kPathLine},
    {"file_import", "Import a .nodlet file.", kPathLine},
    {"file_save", "Save current layout.",
     " filePath(optional) : string - the absolute path on the remote machine (platform-dependant)"},
    {"file_saveas", "Save current layout as.", kPathLine},
    {"file_savecopy", "Save a copy of the current layout.", kPathLine},
    {"mediapool_load", "Load a file into the MediaPool.", kPathLine},
    {"mediapool_unload", "Unload a file from the MediaPool.", kPathLine},
    {"offline_set", "Starts/stops offline mode.", kStateLine},
};

struct PathCommand {
    const char* method;
    int32_t code;
};

// Gives methodOfCode() the name for a code. build() pairs the same names and codes by hand, so the
// two places must change together.
constexpr PathCommand kPathCommands[] = {
    {"open", DispatchRecord::OpenPatch},       {"file_import", DispatchRecord::ImportPatch},
    {"file_saveas", DispatchRecord::SaveAs},   {"file_savecopy", DispatchRecord::SaveCopy},
    {"mediapool_load", DispatchRecord::LoadMedia}, {"mediapool_unload", DispatchRecord::UnloadMedia},
};

// build() registers these names and onPreference() matches against them, so one entry here serves
// both.
constexpr const char* kPreferences[] = {"alwaysUseDeviceSampleRate", "audioConverterComplexity",
                                        "audioConverterQuality"};

// The command a path method stands for, from the last segment of the
// address as received (a pattern reaches the method with its own text, so
// the user datum carries the code).
int32_t codeOf(void* userData)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
}

// Carries the number in the pointer value itself: it addresses no object, so there is nothing to
// free, and codeOf() gets the same number back.
void* datumOf(int32_t code)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(code));
}

const char* methodOfCode(int32_t code)
{
    for (const PathCommand& c : kPathCommands)
        if (c.code == code)
            return c.method;
    // The result only names the method in the refusal line of confined(), so this fallback affects
    // log text and not which command runs.
    return "file_save";
}

// Only the receive thread posts, so the budget needs no lock.
struct Budget {
    // Starts full, so the first 50 commands can pass back to back.
    double tokens = OSCApplicationCommands::kBurst;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastRefusalLine{};
};

Budget& budget()
{
    // Built on the first post(), which also starts the refill clock; all commands draw on this one
    // instance.
    static Budget b;
    return b;
}

// A path confined to the document and media folders, or a logged refusal.
bool confined(const char* method, const std::string& path, std::string& resolved)
{
    if (OSCPathPolicy::confine(path, resolved))
        return true;
    // The precision cuts the path after 256 bytes, so a very long argument cannot swell the log.
    Log::error("OSC %s refused: the path is not inside the document or media folders: %.256s", method, path.c_str());
    return false;
}

} // namespace

void OSCApplicationCommands::build(OSCContainer* root, OSCContainer*& preferences, OSCContainer*& dsp)
{
    OSCAddressSpace::newMethod("play", root, &onPlay, nullptr);
    OSCAddressSpace::newMethod("open", root, &onPathCommand, datumOf(DispatchRecord::OpenPatch));
    OSCAddressSpace::newMethod("file_import", root, &onPathCommand, datumOf(DispatchRecord::ImportPatch));
    // Has its own callback because its path may be absent, a case that onPathCommand() rejects.
    OSCAddressSpace::newMethod("file_save", root, &onSave, nullptr);
    OSCAddressSpace::newMethod("file_saveas", root, &onPathCommand, datumOf(DispatchRecord::SaveAs));
    OSCAddressSpace::newMethod("file_savecopy", root, &onPathCommand, datumOf(DispatchRecord::SaveCopy));
    OSCAddressSpace::newMethod("offline_set", root, &onOffline, nullptr);
    OSCAddressSpace::newMethod("mediapool_load", root, &onPathCommand, datumOf(DispatchRecord::LoadMedia));
    OSCAddressSpace::newMethod("mediapool_unload", root, &onPathCommand, datumOf(DispatchRecord::UnloadMedia));
    preferences = OSCAddressSpace::newContainer("Preferences", root);
    // The second container hangs under the first, so the order matters. Their names form the
    // prefix that onPreference() compares with.
    dsp = OSCAddressSpace::newContainer("DSP", preferences);
    for (const char* name : kPreferences)
        OSCAddressSpace::newMethod(name, dsp, &onPreference, nullptr);
}

// Compares the bare method name, without a leading slash, and leaves help untouched when nothing
// matches.
bool OSCApplicationCommands::getHelp(const std::string& method, std::string& help)
{
    for (const Help& h : kHelp) {
        if (method == h.method) {
            help = std::string(h.first) + "\n Parameters: \n" + h.parameters;
            return true;
        }
    }
    return false;
}

bool OSCApplicationCommands::requestedState(const OSCArgument& a)
{
    switch (a.type) {
    case OSCArgument::Int:
        // Only exactly 1 means on: 2 and -1 are off, as are the float 0.5, the text "True" and any
        // other argument type.
        return a.intValue == 1;
    case OSCArgument::Float:
        return a.floatValue == 1.0f;
    case OSCArgument::String:
        return a.stringValue == "TRUE" || a.stringValue == "true";
    default:
        return false;
    }
}

void OSCApplicationCommands::post(const DispatchRecord& record, const char* address)
{
    Budget& b = budget();
    const auto now = std::chrono::steady_clock::now();
    // Refills by elapsed time at 50 tokens a second, so 20 ms earn one token (0.02 x 50). The cap
    // stops a long quiet spell from saving up more than one burst.
    b.tokens = std::min<double>(kBurst, b.tokens + std::chrono::duration<double>(now - b.last).count() * kBurst);
    b.last = now;
    // Fractions add up across calls, but a command needs a whole token. Of 60 commands arriving
    // practically together, 50 pass and 10 are refused.
    if (b.tokens < 1.0) {
        // One line a second at most: the flood must not become a log flood.
        if (now - b.lastRefusalLine >= std::chrono::seconds(1)) {
            Log::error("OSC %s refused: too many application commands at once", address);
            b.lastRefusalLine = now;
        }
        return;
    }
    // Spent before the queue is looked up, so a record dropped for lack of a queue still counts
    // against the burst.
    b.tokens -= 1.0;
    MainDispatchQueue* queue = MainDispatchQueue::existing();
    if (!queue) {
        Log::error("OSC %s dropped: no main dispatch queue", address);
        return;
    }
    queue->post(record);
}

void OSCApplicationCommands::onPlay(const char* address, void*, size_t length, const uint8_t* bytes, OSCTimeTag,
                                    const sockaddr_in* sender)
{
    OSCArgument argument;
    if (!OSCServer::readFirstArgument(length, bytes, argument)) {
        OSCServer::logMessage(address, sender, nullptr, true, false);
        return;
    }
    OSCServer::logMessage(address, sender, &argument, false, false);
    // The state travels as text here, whereas onOffline() stores the number 1 or 0 in the first
    // payload element; the receiver has to read each kind its own way.
    post(DispatchRecord(DispatchRecord::PlayToggle, requestedState(argument) ? "1" : "0"), address);
}

void OSCApplicationCommands::onOffline(const char* address, void*, size_t length, const uint8_t* bytes, OSCTimeTag,
                                       const sockaddr_in* sender)
{
    OSCArgument argument;
    if (!OSCServer::readFirstArgument(length, bytes, argument)) {
        OSCServer::logMessage(address, sender, nullptr, true, false);
        return;
    }
    OSCServer::logMessage(address, sender, &argument, false, false);
    DispatchRecord record;
    record.kind = DispatchRecord::Offline;
    record.payload[0] = requestedState(argument) ? 1 : 0;
    post(record, address);
}

void OSCApplicationCommands::onPathCommand(const char* address, void* userData, size_t length, const uint8_t* bytes,
                                           OSCTimeTag, const sockaddr_in* sender)
{
    OSCArgument argument;
    if (!OSCServer::readFirstArgument(length, bytes, argument)) {
        OSCServer::logMessage(address, sender, nullptr, true, false);
        return;
    }
    // A path must be text. A number is logged as a wrong type and nothing is posted.
    if (argument.type != OSCArgument::String) {
        OSCServer::logMessage(address, sender, &argument, false, true);
        return;
    }
    OSCServer::logMessage(address, sender, &argument, false, false);
    const int32_t code = codeOf(userData);
    std::string resolved;
    // confined() has already logged the refusal, so returning silently is enough and no token is
    // spent.
    if (!confined(methodOfCode(code), argument.stringValue, resolved))
        return;
    post(DispatchRecord(code, resolved), address);
}

void OSCApplicationCommands::onSave(const char* address, void*, size_t length, const uint8_t* bytes, OSCTimeTag,
                                    const sockaddr_in* sender)
{
    OSCArgument argument;
    if (!OSCServer::readFirstArgument(length, bytes, argument)) {
        // Without a readable argument the save goes ahead with no path, so the message is not
        // logged as lacking one, unlike in the other callbacks.
        OSCServer::logMessage(address, sender, nullptr, false, false);
        post(DispatchRecord(DispatchRecord::Save, ""), address);
        return;
    }
    if (argument.type != OSCArgument::String) {
        OSCServer::logMessage(address, sender, &argument, false, true);
        return;
    }
    OSCServer::logMessage(address, sender, &argument, false, false);
    std::string resolved;
    // A path that is given but refused ends the request; it does not fall back to the save without
    // a path.
    if (!confined("file_save", argument.stringValue, resolved))
        return;
    post(DispatchRecord(DispatchRecord::Save, resolved), address);
}

void OSCApplicationCommands::onPreference(const char* address, void*, size_t length, const uint8_t* bytes,
                                          OSCTimeTag, const sockaddr_in* sender)
{
    OSCArgument argument;
    if (!OSCServer::readFirstArgument(length, bytes, argument)) {
        OSCServer::logMessage(address, sender, nullptr, true, false);
        return;
    }
    if (argument.type != OSCArgument::Int) {
        OSCServer::logMessage(address, sender, &argument, false, true);
        return;
    }
    OSCServer::logMessage(address, sender, &argument, false, false);
    for (const char* name : kPreferences) {
        // One callback serves all the preferences and gets no user datum, so the full address has
        // to tell which one is meant.
        if (std::string("/Preferences/DSP/") + name != address)
            continue;
        // Looked up anew for each message, since the pointer is null until a device installs
        // itself. The call runs on the current thread and uses neither the queue nor the budget.
        if (OSCDeviceSettings* device = OSCDeviceSettings::installed())
            device->oscSettingChanged(name, argument.intValue);
        else
            Log::error("OSC %s: no audio device to apply it to", address);
        return;
    }
}

} // namespace tarvik
