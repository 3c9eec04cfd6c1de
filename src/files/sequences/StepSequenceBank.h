#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// One event of a step sequencer's play list: the sequence (0-based, 64 =
// none) each MIDI channel plays, the tempo and the number of steps.
struct PlayListEvent {
    static constexpr int32_t kNoSequence = 64;
    std::array<int32_t, 16> sequence;
    float bpm = 120.0f;
    int32_t numSteps = 32;

    // Every channel silent.
    static PlayListEvent empty(float bpm, int32_t steps);
};

// The step table of a step sequencer: 65 sequences of 32 steps by 128 notes,
// one signed byte per cell (0 empty, 1..127 a note starts with that
// velocity, negative: the note goes on), the per-(sequence, note) flags of
// rows that start a note, and the sequence each MIDI channel plays.
// The 65th sequence stays empty: it is what "no sequence" plays.
//
// Threads: written on the GUI thread (grid, loads), read by the block
// thread when it builds a cycle; single bytes and 32-bit values only.
struct StepSequenceBank {
    static constexpr int32_t kSequences = 65;
    static constexpr int32_t kStoredSequences = 64;
    static constexpr int32_t kSteps = 32;
    static constexpr int32_t kNotes = 128;
    static constexpr int32_t kChannels = 16;
    static constexpr size_t kSequenceBytes = size_t(kSteps) * kNotes;
    static constexpr size_t kStoredBytes = kSequenceBytes * kStoredSequences;
    static constexpr size_t kAllBytes = kSequenceBytes * kSequences;
    static constexpr size_t kAssignmentBytes = kChannels * sizeof(int32_t);

    std::array<int8_t, kAllBytes> cells{};
    std::array<uint8_t, size_t(kSequences) * kNotes> noteUsed{};
    std::array<int32_t, kChannels> seqsPlaying{};

    StepSequenceBank();

    static bool validSequence(int64_t s) { return s >= 0 && s <= kStoredSequences; }
    static size_t index(int32_t s, int32_t step, int32_t note)
    {
        return size_t(s) * kSequenceBytes + size_t(step) * kNotes + size_t(note);
    }
    int8_t cell(int32_t s, int32_t step, int32_t note) const { return cells[index(s, step, note)]; }
    // Writes a cell and recomputes its row's flag.
    void setCell(int32_t s, int32_t step, int32_t note, int8_t value);
    bool used(int32_t s, int32_t note) const { return noteUsed[size_t(s) * kNotes + size_t(note)] != 0; }
    void recomputeRow(int32_t s, int32_t note);
    void recomputeNoteUsed();
    // Empties every sequence.
    void clear();
    // 0 .. 15: channel c + 1 plays sequence c + 1.
    void resetAssignment();
};

} // namespace tarvik
