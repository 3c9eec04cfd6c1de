/*
 * Defines the controller name table as one constant array of string literals. The first 32 names
 * come from a macro that is expanded twice, so controllers n and n + 32 share a name for n from 0
 * to 31; the rest is written out in order. A name's position is its controller number, and the
 * macro is removed once the array is complete.
 */
#include "model/tables/MIDIControllerNames.h"

namespace tarvik {

// Exactly 32 literals, with no comma after the last, since each use adds its own. Entry 7 names
// controllers 7 and 39 Channel Volume. One name more or fewer here would shift everything after
// it.
#define NODLET_CC_LOW_NAMES                                                                                          \
    "Bank Select", "Modulation wheel", "Breath control", "Undefined", "Foot controller", "Portamento time",           \
        "Data Entry", "Channel Volume", "Balance", "Undefined", "Pan", "Expression Controller", "Effect control 1",   \
        "Effect control 2", "Undefined", "Undefined", "General Purpose Controller #1",                                \
        "General Purpose Controller #2", "General Purpose Controller #3", "General Purpose Controller #4",            \
        "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",       \
        "Undefined", "Undefined", "Undefined", "Undefined"

const char* const controllerNameTable[128] = {
    NODLET_CC_LOW_NAMES,
    NODLET_CC_LOW_NAMES,
    "Damper pedal on/off (Sustain)",
    "Portamento on/off",
    "Sustenuto on/off",
    "Soft pedal on/off",
    "Legato Footswitch",
    "Hold",
    "Sound Controller 1 (Sound Variation)",
    "Sound Controller 2 (Timbre)",
    "Sound Controller 3 (Release Time)",
    "Sound Controller 4 (Attack Time)",
    "Sound Controller 5 (Brightness)",
    "Sound Controller 6",
    "Sound Controller 7",
    "Sound Controller 8",
    "Sound Controller 9",
    "Sound Controller 10",
    "General Purpose Controller #5",
    "General Purpose Controller #6",
    "General Purpose Controller #7",
    "General Purpose Controller #8",
    "Portamento Control",
    "Undefined",
    "Undefined",
    "Undefined",
    "Undefined",
    "Undefined",
    "Undefined",
    "Effects 1 Depth",
    "Effects 2 Depth",
    "Effects 3 Depth",
    "Effects 4 Depth",
    "Effects 5 Depth",
    "Data entry",
    "Data entry",
    "Non-Registered Parameter Number",
    "Non-Registered Parameter Number",
    "Registered Parameter",
    "Registered Parameter",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "All Sound Off",
    "Reset All Controllers",
    "Local control on/off",
    "All notes off",
    "Omni mode off (+ all notes off)",
    "Omni mode on (+ all notes off)",
    "Poly mode on/off (+ all notes off)",
    "Poly mode on (incl mono=off +all notes off)",
};

#undef NODLET_CC_LOW_NAMES

static_assert(sizeof(controllerNameTable) / sizeof(controllerNameTable[0]) == 128);

} // namespace tarvik
