#pragma once
#include <atomic>
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// "Spectral Freeze": passes a magnitude and a frequency stream through and,
// while its gate is on (every gate sample 1.0, or "Force Gate"), outputs the
// frames captured when the gate opened or at the last trigger. The held
// frames can be saved as a PVOC analysis file ("Save", the module command
// "SF_saveFile"); a saved file is handed to the media pool.
//
// Threads: process on the DSP thread (captures); the save runs on the GUI
// thread as a queued module command and reads the held frames without a
// lock, so a save during a capture may mix frames of two blocks.
// OSC "filename_set" arrives on the OSC thread and may only name a plain
// file in the user's PVOC folder.
class SpectralFreeze : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralFreeze";
    static constexpr const char* kSaveCommand = "SF_saveFile";
    enum InPin { Gate = 0, Trigger = 1 };
    enum Param : int32_t {
        ParamFreezeFrequencies = 0,
        ParamFreezeMagnitudes = 1,
        ParamForceGate = 2,
        ParamFile = 3,
        ParamSave = 4,
        ParamNeverOverwrite = 5,
    };

    SpectralFreeze();

    void initialize() override;
    void dspInfoChanged() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;

    // The folder OSC names resolve in: <application data>/Tarvik/Nodlet/PVOC
    // (made when missing).
    static std::string pvocFolder();
    // The path a never-overwrite save uses instead of an existing path: the
    // file name split at its last "." (no ".": extension "pv"), then
    // "_<stamp>." and the extension.
    static std::string uniquePath(const std::string& path, const std::string& stamp);

private:
    void allocateHeld();
    void save();
    void passOrHold(std::vector<float*>& out, const std::vector<float*>& in, std::vector<float>& held,
                    bool freezeKind, std::atomic<bool>& frozen);

    std::vector<float> heldMagnitudes_;   // F frames of M
    std::vector<float> heldFrequencies_;
    // Cleared where a freeze is switched off, read by processing.
    std::atomic<bool> frequenciesFrozen_{false};
    std::atomic<bool> magnitudesFrozen_{false};
    bool captureNow_ = false;
    bool gateOpen_ = false;
};

} // namespace tarvik
