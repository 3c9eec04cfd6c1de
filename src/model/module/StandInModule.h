#pragma once
#include "model/parameters/Parameter.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tarvik {

class Nodlet;

// A module standing in for one its patch saved that cannot run here: a
// type this machine lacks, or a plug-in that is missing or does not load.
// It keeps what the patch held for the module beyond parameter values and
// custom data, as the patch reader found it: the pins (so that its cables
// come back), the window record and each parameter's user range, random
// lock and mutation factor, which its own parameters cannot hold (they
// have no range), and its presets block, which it cannot judge. The patch
// writer writes them back, so that a save made meanwhile loses nothing of
// what the user set on the module.
//
// Once built it holds the values the patch saved for what the module's own
// type would put back when it runs again (the plug-in's state, the
// module's presets): a change from a window, OSC, a link or a controller
// is refused, and the user is told once (valueKeptText), so that nothing set
// on the stand-in is saved and then lost once the type is back.
//
// Threads: GUI thread (patch reading and writing, holding); a refusal on
// any thread that sets values.
class StandInModule : private ValueHold {
public:
    // The window record ("Gui") as the patch held it.
    struct Window {
        bool shown = false;
        bool generic = false;
    };
    // A parameter's attributes as the patch held them (each only when its
    // attribute was there).
    struct Attributes {
        std::optional<double> userMin;
        std::optional<double> userMax;
        std::optional<bool> lockedForRandom;
        std::optional<double> mutationFactor;
    };

    // The presets block ("Presets") as the patch held it.
    struct PresetsBlock {
        std::string size;
        std::string sum;
        std::string text;
    };

    StandInModule() = default;
    // Lets the held values go.
    virtual ~StandInModule();
    StandInModule(const StandInModule&) = delete;
    StandInModule& operator=(const StandInModule&) = delete;
    // True while the module stands in (a plug-in host only once its plug-in
    // failed to load); the records below are kept and used only then.
    virtual bool standsIn() const = 0;

    // Once the module is built from its lines: holds the value of each
    // parameter that its type would put back, the plug-in's own (ids 0
    // and up) and, with a presets block kept, those the presets keep
    // (Preset::keepsId). module is this object's own module.
    void holdValues(Nodlet& module);
    // A parameter the module makes after holdValues (a saved link's target)
    // is held by the same rule.
    void holdNewParameter(Parameter& p);
    // What the user is told at the first change refused (module and
    // parameter names): "<module> stands in for ... \"<parameter>\" ...".
    static std::string valueKeptText(const std::string& module, const std::string& parameter);

    void keepSavedWindow(const Window& window) { window_ = window; }
    const std::optional<Window>& savedWindow() const { return window_; }
    void keepSavedPresets(PresetsBlock block) { presets_ = std::move(block); }
    const std::optional<PresetsBlock>& savedPresets() const { return presets_; }

    // Kept with the attributes the parameter has once the module is built,
    // so that an attribute the user changes afterwards is saved as changed.
    void keepSavedAttributes(const Parameter& p, const Attributes& saved);
    // What is kept for p's id, each attribute only while p still has it as
    // it was when kept.
    Attributes savedAttributes(const Parameter& p) const;

private:
    // The parameter's own attributes once the module was built.
    struct Built {
        double userMin;
        double userMax;
        bool lockedForRandom;
        double mutationFactor;
    };
    struct Kept {
        Attributes saved;
        Built built;
    };

    void valueRefused(Parameter& parameter) noexcept override;
    bool holds(const Parameter& p) const;

    std::optional<Window> window_;
    std::optional<PresetsBlock> presets_;
    std::map<int32_t, Kept> attributes_;
    // Set by holdValues.
    Nodlet* heldModule_ = nullptr;
    std::atomic<bool> refusalTold_{false};
};

} // namespace tarvik
