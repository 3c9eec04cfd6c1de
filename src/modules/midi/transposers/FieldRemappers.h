#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/utilities/ParameterAnnouncer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// What the single-value remappers share: every message of the module's kind
// leaves with one field set to "Remap To" (parameter 0, a choice); all other
// messages and fields pass unchanged, in order. System messages
// (0xF0..0xFF) are never remapped.
class MIDIFieldRemapper : public DeclaredNodlet {
public:
    enum Param { RemapTo };
    enum class Field { Channel, Data1 };
    void process() override;

protected:
    // kinds: the message kinds (status & 0xF0) remapped, as a bit per kind
    // 0x8..0xE.
    MIDIFieldRemapper(const char* typeId, const char* name, uint16_t kinds, Field field,
                      const std::vector<std::string>& choices);

private:
    uint16_t kinds_;
    Field field_;
};

// "Channel Remapper": channel messages 0x80..0xEF move to the chosen channel.
class MIDIChannelRemapper : public MIDIFieldRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MidiChannelRemapper";
    MIDIChannelRemapper();
};

// "Note Remapper": note-ons and note-offs get the chosen note number.
class MIDINoteRemapper : public MIDIFieldRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteRemapper";
    MIDINoteRemapper();
};

// "CC Remapper": control changes get the chosen controller number.
class MIDICCRemapper : public MIDIFieldRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCRemapper";
    MIDICCRemapper();
};

// "CC Type Remapper": the value of every control change is decoded by the
// encoding "Remap Type From" (absolute 7-bit, relative two's complement,
// binary offset or sign bit), moves the tracked absolute value ("Current
// Value"), and leaves written in the encoding "Remap Type To". A step the
// target encoding cannot carry is written as the largest step it can, so
// every value byte sent is 0..127. Setting "Current Value" from outside
// sends the change once, at the start of the next block, as a copy of the
// last control change received.
//
// Threads: parameterChanged leaves outside changes of "Current Value" in
// atomics that the block start takes; the tracked value and the last
// control change belong to the processing thread. The processing thread
// writes "Current Value" straight into the parameter and the GUI thread
// announces it (window, links, OSC) from a module command.
class MIDICCTypeRemapper : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCTypeRemapper";
    enum Param { RemapTypeFrom, RemapTypeTo, CurrentValue };
    enum Encoding { Absolute, TwosComplement, BinaryOffset, SignBit };

    MIDICCTypeRemapper();
    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;

    // A relative value byte read as a step (size, direction).
    static void decode(int encoding, int value, int& step, bool& rising);
    // A step written in a relative encoding, limited to what it carries.
    static uint8_t encode(int encoding, int step, bool rising);

private:
    uint8_t outgoing(int target, int step, bool rising) const;
    void publishTracked();

    enum Request { None, Reload, Send };
    std::atomic<int> requested_{0};
    std::atomic<int> request_{None};
    int tracked_ = 0;
    MIDIEvent last_{};  // status 0: no control change yet
    Parameter* current_ = nullptr;
    ParameterAnnouncer announcer_{CurrentValue + 1};
};

} // namespace tarvik
