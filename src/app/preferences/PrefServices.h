#pragma once
#include "model/context/UserMessenger.h"
#include "model/registry/Factory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

class NodletInstance;
class Patchbay;

// What the preferences pages act on when they are applied: the open patch
// (its DSP settings, its event queue, its DSP reset), the canvas, the
// application's switches and folders, and the user messages. forOpenPatch
// binds them to the running program; tests put recorders in. An empty
// function is a part that does not exist (no instance: no event, no reset).
//
// GUI thread only.
struct PrefServices {
    // The open patch's current sample rate and block size.
    int sampleRate = 44100;
    int blockSize = 256;
    // Whether the audio device the patch uses accepts a rate; empty when the
    // patch uses none.
    std::function<bool(uint32_t rate)> deviceAcceptsRate;
    // The program runs as a ReWire slave: the host dictates rate and block.
    bool slaveMode = false;
    // The user's, local and network product folders ("" when unknown).
    std::array<std::string, 3> appFolders;
    Patchbay* canvas = nullptr;

    // NodletInstance::resetStaticDSP with restart.
    std::function<void(int rate, int block, int fft, int overlap, int precise)> resetDSP;
    // Instance event 16: every module of the patch gets configChanged.
    std::function<void(const std::string& key, const std::string& value)> postConfigChanged;
    std::function<void(const std::string& text, UserMessenger::Kind kind)> showMessage;
    // The application's plug-in-window resize switch and the process-wide
    // prevent-sleep flag.
    std::function<void(bool)> setManualPluginResize;
    std::function<void(bool)> setPreventIdleSleep;
    // Withdraws, rebuilds (clearCaches) and offers again the entries of the
    // registry's factory of the role.
    std::function<void(Factory::Role role)> rebuildFactory;

    // The services of the running program for the instance and canvas
    // (either may be null).
    static PrefServices forOpenPatch(NodletInstance* instance, Patchbay* canvas);
    // Withdraw, clearCaches, offer again for the registry's factory of the
    // role; nothing when the registry has none.
    static void rebuildRegistryFactory(Factory::Role role);

    // The process-wide prevent-sleep flag ("UI.preventIdleSleep").
    static bool preventIdleSleep();
    static void setPreventIdleSleepFlag(bool on);
};

} // namespace tarvik
