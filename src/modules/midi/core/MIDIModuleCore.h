#pragma once
// What every MIDI module builds on: the event record its cables carry, the
// held-note tracker with which it ends the notes it let through, and the
// note-name table of its connector names and choices. MIDI modules include
// this header rather than the three on their own.
#include "model/events/MIDIEvent.h"
#include "model/events/MIDINoteMonitor.h"
#include "model/tables/MIDINoteNames.h"
