#pragma once
#include "platform/au/PAUTypes.h"

#include <cstdint>

namespace tarvik::test {

// The switches and records of the test units, shared by every unit of the
// loaded object and reached by tests through "nodletTestUnitControl".
struct TestUnitControl {
    // Channel table of the "ttab" unit (the others have fixed ones).
    au::PAUChannelInfo table[16] = {};
    int32_t tableEntries = 0;
    // Stream formats accepted: 1 .. maxChannels channels.
    uint32_t maxChannels = 2;
    // The "ttab" unit's answer to ElementCount of the output scope.
    uint32_t outputBuses = 1;
    // An offset added to the synth's echoed MIDI (to test clamping).
    uint32_t echoOffsetShift = 0;
    // The synth asks for transport in every render.
    bool askTransport = false;
    // Units leave buffer 1 of bus 0 null when set.
    bool nullSecondBuffer = false;
    // The gain unit's "Shape" offers one more value string.
    bool moreShapes = false;
    // Non-zero: every later initialize answers it.
    int32_t initFailure = 0;
    // Above 0: every unit's latency in seconds.
    double latency = 0.0;
    // Above 0: the gain unit offers its own view of this size.
    uint32_t viewWidth = 0, viewHeight = 0;

    // What the host did.
    char hostName[64] = {};
    uint8_t hostVersion[4] = {};
    uint32_t maxFrames = 0;
    uint32_t lastFormatFlags = 0;
    uint32_t lastFormatID = 0;
    uint32_t offlineRender = 0;
    uint32_t offlineSets = 0;
    uint32_t initializes = 0;
    char contextName[128] = {};
    char impulsePath[256] = {};
    double lastSampleRate = 0;
    uint32_t resets = 0;
    uint32_t silentFlagSeen = 0;
    int32_t midiCount = 0;
    uint8_t midi[256][3] = {};
    uint32_t midiOffsets[256] = {};
    double beat = -1, tempo = -1, downbeat = -1, sampleInTimeLine = -1;
    uint32_t toNextBeat = 0, denominator = 0;
    float numerator = 0;
    int32_t transportResult = 0;
    int32_t parameterSets = 0;
    // The gain unit's view: its X11 window while open, and the calls.
    uint64_t viewWindow = 0, viewParent = 0;
    int32_t viewOpens = 0, viewCloses = 0;

    void reset() { *this = TestUnitControl(); }
};

using TestUnitControlProc = TestUnitControl* (*)();

} // namespace tarvik::test
