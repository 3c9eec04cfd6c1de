#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/midi/core/MIDIModuleCore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What the table remappers share: one choice parameter per entry (entry n
// is parameter n, default n), all showing the same list of names that
// panels build once under the list key, and a byte table mirroring them
// that process() reads. Data bytes index the table masked to 0..127.
//
// Threads: parameterChanged on the thread that changed a parameter (each
// entry is one atomic byte, so a block sees an entry's old or new value);
// process on the processing thread.
class TableRemapper : public DeclaredNodlet {
public:
    void parameterChanged(int id, Parameter* p) override;

    int tableSize() const { return size_; }
    uint8_t entry(int n) const { return table_[size_t(n) & 0x7F].load(std::memory_order_relaxed); }

protected:
    // Declares entries 0 .. names.size() - 1 with the shared choice list.
    void declareEntries(const std::vector<std::string>& names, const std::vector<std::string>& choices,
                        const char* listKey);
    // Declares the 128 entries of a value table: entry v named by the
    // pattern ("Value %3d"), all choosing among the texts "%3d" of 0..127
    // listed under "0127".
    void declareValueEntries(const char* namePattern);
    // After entry n changed (not on a full refresh).
    virtual void entryChanged(int /*n*/, int /*value*/) {}
    // Copies every input event to the output, each passed through rewrite
    // (MIDIEvent&) first.
    template <typename Rewrite>
    void remapEach(Rewrite rewrite)
    {
        auto& out = midiOutput(0);
        for (const MIDIEvent& e : midiInput(0)) {
            MIDIEvent copy = e;
            rewrite(copy);
            out.push_back(copy);
        }
    }

private:
    int size_ = 0;
    std::array<std::atomic<uint8_t>, 128> table_{};
};

// "Multi CC Remapper": the controller number of every control change is
// replaced through the table.
class MIDICCRemapperMulti : public TableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCRemapperMulti";
    MIDICCRemapperMulti();
    void process() override;
};

// "Multi Note Remapper": the note number of note-ons and note-offs is
// replaced through the table. With "Relative Octave Link" on, setting one
// entry gives every entry whole octaves away the same offset wherever it
// fits into 0..127.
class MIDINoteRemapperMulti : public TableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDINoteRemapperMulti";
    enum Param { OctaveLink = 128 };
    MIDINoteRemapperMulti();
    void process() override;

protected:
    void entryChanged(int n, int value) override;

private:
    bool propagating_ = false;  // on the thread that changed the entry
};

// "Multi Channel Remapper": the channel of every channel message
// (0x80..0xEF) is replaced through the table; system messages pass as they
// are.
class MIDIChannelRemapperMulti : public TableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIChannelRemapperMulti";
    MIDIChannelRemapperMulti();
    void process() override;
};

} // namespace tarvik
