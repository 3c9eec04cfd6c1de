#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Shared rules of the per-value MIDI filters, remappers and transposers.
// Each module works on one message kind (status & 0xF0) and leaves every
// other message, system messages included, as it came. A forwarded event is
// copied whole; only the data bytes or channel named by the module change.
// A tested, offset or looked-up data byte has its top bit cleared first, so
// no table is read past its end and no output data byte exceeds 0x7F.
//
// Threads: parameters change on any thread; process() reads them through
// param() (relaxed atomics), so a block sees the old or the new value.
namespace midi_table {

// `byte & 0x7F` shifted by offset (-127..127): the new byte, or -1 when it
// leaves 0..127 and wrap is off (the caller drops the event). With wrap one
// step of 128 brings it back into range.
int offsetDataByte(uint8_t byte, int32_t offset, bool wrap);

// A transpose signal as a whole offset: truncated toward zero, limited to
// -127..127; a sample that is not a number shifts nothing.
int32_t sampleToOffset(Sample sample);

// Parameter value as an offset, limited to -127..127.
int32_t offsetOf(const DeclaredNodlet::Value& v);

// The sample index of an event inside a block of n (> 0) samples: its
// offset, held inside the block.
int32_t samplePosition(const MIDIEvent& e, int32_t n);

// The choice and switch labels of notes ("C5 Note: 60") and controllers
// (" CC#  7 : Channel Volume"), by number 0..127.
std::string noteLabel(int note);
std::string controllerLabel(int controller);
std::vector<std::string> noteLabels();
std::vector<std::string> controllerLabels();

} // namespace midi_table

// Sends each message of its kind to "Filtered Output" when the switch of
// its key (parameters 0..keys-1) is on, else to "Rejected Output"; other
// messages follow the switch at id `keys` (on: rejected; a filter without
// that switch passes them).
class MIDIRoutingFilter : public DeclaredNodlet {
public:
    enum class Key { Data1, Data1OrReject, Channel };
    void process() override;
    int32_t keyCount() const { return keys_; }

protected:
    MIDIRoutingFilter(const char* typeId, const char* name, uint8_t kind, Key key, int32_t keys);
    // Tests every status byte from first to last (several kinds at once).
    MIDIRoutingFilter(const char* typeId, const char* name, uint8_t first, uint8_t last, Key key, int32_t keys);

private:
    uint8_t first_;
    uint8_t last_;
    Key key_;
    int32_t keys_;
};

// Passes messages of its kind whose data byte (1 or 2) lies between "Min
// Value" and "Max Value" (either order, both inclusive) to "Filtered
// Output"; everything else goes to "Rejected Output".
class MIDIRangeFilter : public DeclaredNodlet {
public:
    enum Param { MinValue, MaxValue };
    void process() override;

protected:
    MIDIRangeFilter(const char* typeId, const char* name, uint8_t kind, int dataByte);
    // Tests every status byte from first to last.
    MIDIRangeFilter(const char* typeId, const char* name, uint8_t first, uint8_t last, int dataByte);

private:
    uint8_t first_;
    uint8_t last_;
    int dataByte_;
};

// Replaces the data 1 (or the channel) of each message of its kind through a
// table of choice parameters 0..entries-1, the identity by default.
class MIDITableRemapper : public DeclaredNodlet {
public:
    void process() override;

protected:
    MIDITableRemapper(const char* typeId, const char* name, uint8_t kind, bool byChannel);
    // Declares the entries: parameter k named names[k], a choice of the same
    // names, default k, its choice controls sized once under cacheName.
    void declareTable(const std::vector<std::string>& names, const std::vector<std::string>& choices,
                      const char* cacheName);

private:
    uint8_t kind_;
    bool byChannel_;
};

// Shifts data 1 (and data 2 where the module has a value offset) of each
// message of its kind. Parameters: 0 number offset, 1 its wrap switch, and
// where present 2 value offset, 3 its wrap switch. A message whose shifted
// byte leaves 0..127 without wrap is dropped whole.
class MIDIOffsetTransposer : public DeclaredNodlet {
public:
    enum Param { NumberOffset, WrapNumber, ValueOffset, WrapValue };
    void process() override;

protected:
    MIDIOffsetTransposer(const char* typeId, const char* name, uint8_t kind, bool withValue);

private:
    uint8_t kind_;
    bool withValue_;
};

// As the offset transposer, with the offsets read from sample input 0 (and
// 1 for the value) at each event's position. Parameters: 0 wrap number, 1
// wrap value where present.
class MIDISampleTransposer : public DeclaredNodlet {
public:
    enum Param { WrapNumber, WrapValue };
    void process() override;

protected:
    MIDISampleTransposer(const char* typeId, const char* name, uint8_t kind, bool withValue);

private:
    uint8_t kind_;
    bool withValue_;
};

// The shift shared by both transposers: false when the event is dropped.
bool transposeDataBytes(MIDIEvent& e, int32_t number, bool wrapNumber, bool withValue, int32_t value,
                        bool wrapValue);

} // namespace tarvik
