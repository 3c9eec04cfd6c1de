#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tarvik {

class Parameter;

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
// Threads: GUI thread (patch reading and writing).
class StandInModule {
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

    virtual ~StandInModule() = default;
    // True while the module stands in (a plug-in host only once its plug-in
    // failed to load); the records below are kept and used only then.
    virtual bool standsIn() const = 0;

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

    std::optional<Window> window_;
    std::optional<PresetsBlock> presets_;
    std::map<int32_t, Kept> attributes_;
};

} // namespace tarvik
