#pragma once
#include "platform/rewire/ReWireRecords.h"

#include <cstdint>

// What the tests steer and read in the test mixer library. The library
// exports testMixerControl() (the one control record of the loaded code) and
// testMixerReset() (defaults, counters cleared).
namespace tarvik::test {

struct TestMixerDevice {
    char name[32];
    uint32_t channels;       // as reported in the information record
    uint32_t buses[8];       // event buses
    uint32_t outputEventCapacity;
    int32_t openResult;      // answer of the device open
    int32_t driveResult;     // answer of each drive
    bool open;
    bool panelRunning;
    int32_t launches;
    int32_t quits;
    int32_t drives;
    // The last drive: the input record and its events as the device saw
    // them, and the channels it found connected to buffers.
    ReWireDriveInput lastIn;
    ReWireEvent lastInEvents[1000];
    uint32_t lastInEventCount;
    // Events returned by the next drive, then forgotten; claimedCount, when
    // set, is the count written into the output record instead.
    ReWireEvent reply[32];
    uint32_t replyCount;
    uint32_t claimedCount;
};

struct TestMixerControl {
    int32_t openResult;
    int32_t idleResult;
    int32_t closeResult;
    int32_t deviceCount;
    // IsCloseOK says no until this many idle calls have been made (-1: never).
    int32_t closeAllowedAfterIdles;
    int32_t opens;
    int32_t closes;
    int32_t idles;
    int32_t closeOKAsks;
    int32_t audioInfos;
    int32_t lastCodeVersion;
    ReWireAudioInfo lastAudio;
    TestMixerDevice devices[2];
};

} // namespace tarvik::test
