#pragma once
#include "model/events/MIDIEvent.h"
#include "model/tables/MIDINoteNames.h"
#include "model/tables/NoteFrequencyTable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvik {

// Lookup tables shared by modules, module windows and the engine. Start-up
// fills them once (fill) before any reader's thread exists; afterwards every
// thread reads them without a lock. A second fill does nothing.
struct SharedTables {
    static constexpr int kNotes = 128;
    static constexpr int kShapes = 6;  // WaveShape
    static constexpr int kSmallSize = 512;
    static constexpr int kLargeSize = 65536;

    enum WaveShape { Sine = 0, Triangle = 1, FallingSaw = 2, Square = 3, Noise = 4, RisingRamp = 5 };

    struct SmallEntry {
        float value;
        float step;  // next entry's value minus this one's, wrapping after the last
    };

    // "C0" .. "G10", each in a zero-filled 8-byte slot (MIDINoteNames,
    // ready without fill).
    static inline const char (&noteNames)[kNotes][8] = MIDINoteNames::table();
    // 8.175798915643709 * 2^(n/12) Hz; note 69 is 440 Hz (noteFrequencyTable,
    // ready without fill).
    static inline const float* const noteFrequencies = noteFrequencyTable().data();
    // Red, green, blue in 0..1; one colour per pitch class.
    static inline float noteColours[kNotes][3] = {};
    // Control changes 123 and 120 (value 0) for channels 1 to 16 in turn.
    static inline std::vector<MIDIEvent> allNotesOffEvents;
    static inline std::array<std::array<SmallEntry, kSmallSize>, kShapes> smallWaveTables{};
    static inline std::vector<float> largeWaveTables;  // kShapes * kLargeSize values

    static const float* largeWaveTable(WaveShape shape) { return largeWaveTables.data() + shape * kLargeSize; }

    // Fills every table; the noise tables draw from the C library's rand(),
    // which the caller seeds. GUI thread, start-up.
    static void fill();
    static bool filled();
};

} // namespace tarvik
