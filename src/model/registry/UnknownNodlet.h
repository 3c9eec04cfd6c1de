#pragma once
#include "model/module/Nodlet.h"
#include "model/module/StandInModule.h"

#include <map>
#include <string>
#include <utility>

namespace tarvik {

class MissingMIDIDevices;

// The placeholder for a saved module type that cannot be created here. It
// keeps what the patch held for the missing module (saved type id, UID,
// name, connector numbers, parameters as their saved texts with their user
// ranges, locks and mutation factors, the window record, custom data,
// presets and extra data such as "MIDIFeedback") so that saving the patch
// again loses nothing; it takes part in links and processes nothing.
//
// Patch readers and writers use the saved type id in place of the type id,
// also when they test whether presets belong to the module. GUI thread,
// like every module's lifecycle.
class UnknownNodlet : public Nodlet, public StandInModule {
public:
    static constexpr const char* kTypeId = "com.tarvik.UnknownNodlet";

    explicit UnknownNodlet(const std::string& savedTypeId);
    // Unregisters a missing MIDI device, then lets the base free buffers.
    ~UnknownNodlet() override;

    void process() override {}
    bool standsIn() const override { return true; }
    // Stores context and settings only (the patch reader builds the
    // connectors from the saved numbers), then registers a missing MIDI
    // device. Always true.
    bool init(NodletContext* context, DSPInfo* dsp) override;

    // Any id is accepted: a missing parameter is created as a text
    // parameter holding the text. Never false.
    bool setParameterValue(int id, const std::string& text) override;
    // The parameter of that id, created as a text parameter with "0.0" when
    // missing (saved links to parameters the patch did not list).
    Parameter* getOrCreateParameter(int id);
    // Preset lines for ids the placeholder has no parameter of yet get one,
    // so that the saved presets come back whole.
    void setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                        bool locked, double userMin, double userMax, double mutationFactor) override;

    // The saved pins of one signal type. A type this build has no buffers
    // for (discrete in the 32-bit build) is kept as pins without buffers,
    // after the others as the 64-bit build orders them, so that the cables
    // between them come back and are saved; nothing flows through them.
    // The connectors are laid out again by the caller (allocateConnectors).
    void setSavedPins(int32_t type, uint32_t inputs, uint32_t outputs);
    // Appends the pins kept without buffers each time the connectors are
    // laid out.
    void nameConnectors() override;

    const std::string& getSavedTypeId() const { return savedTypeId; }
    // Data the patch reader keeps beside parameters and custom data.
    std::map<std::string, std::string>& getExtraData() { return extraData; }
    const std::map<std::string, std::string>& getExtraData() const { return extraData; }

    // Process-wide: where missing MIDI devices are reported (not owned; null
    // reports nowhere). Set by the device manager at start-up.
    static void setMissingMIDIDevices(MissingMIDIDevices* tables);
    static MissingMIDIDevices* missingMIDIDevices();

private:
    Parameter* createTextParameter(int id, const std::string& text);

    std::string savedTypeId;
    std::map<std::string, std::string> extraData;
    // Inputs and outputs kept without buffers, by signal type.
    std::map<int32_t, std::pair<uint32_t, uint32_t>> pinsWithoutBuffers;
};

} // namespace tarvik
