#pragma once
#include "platform/vst3/PVst3Records.h"

#include <cstdint>

namespace tarvik::test {

// The switches and records of the VST 3 test plug-in (TestVst3Plugin.cpp),
// reached through the exported nodletTestVst3Control() of the same loaded
// object: a test sets the behaviour before the module loads the plug-in and
// reads afterwards what the plug-in was asked.
struct TestVst3Control {
    static constexpr int32_t kAsBuilt = INT32_MIN;
    // Behaviour.
    uint32_t latency = 0;
    bool refuse64 = false;
    bool refuse32 = false;
    int32_t setProcessingAnswer = 0;
    bool stateNotImplemented = false;
    int32_t stateSize = 64;       // extra component state bytes, at most 16384
    bool entryFails = false;
    int32_t outputNoteOffsetShift = 0;  // added to echoed note offsets
    double reportValue = -1.0;    // >= 0: every block reports these points for parameter 0
    double reportPoints[3] = {};
    // Every block sends these legacy controller output events on bus 0.
    vst3::LegacyMIDICCOutEvent legacyOut[6] = {};
    int32_t legacyOffsets[6] = {};
    int32_t legacyOutCount = 0;
    bool noController = false;    // the component names no controller class
    bool twoEventBuses = false;
    int32_t eventInputChannels = 16;  // what the effect's event inputs report; it maps all 16 whatever they say
    bool throwInProcess = false;
    bool oddIds = false;          // a parameter of id 0x80000005 in a cycle of units
    int32_t programSteps = 1;     // the program parameter's steps; programs = steps + 1
    // > 0: the effect's latency is its parameter 1 times this, told through
    // restartComponent whenever its controller takes a value of it (from
    // NODLET_TEST_VST3_LATENCY_PER_CUTOFF for a run of the program by hand).
    uint32_t latencyPerCutoff = 0;
    void (*onActivate)() = nullptr;  // called at every setActive(true)
    // When set: the effect's every getBusInfo calls it first with
    // busInfoContext, as a plug-in slow to tell its buses.
    void (*onBusInfo)(void* context) = nullptr;
    void* busInfoContext = nullptr;
    // Faults a probe meets; a probe program gets them from the environment
    // variable NODLET_TEST_VST3_FAULT, read when the bundle is entered:
    // "crash-create", "hang-state", "parameters", "buses", "channels",
    // "negative-channels" or "wide-side".
    bool crashInCreate = false;       // the factory crashes creating a component
    bool hangInGetState = false;      // the effect's component never returns from getState
    int32_t parameterCount = -1;      // >= 0: the effect's controller reports this many parameters
    int32_t audioOutputBuses = -1;    // >= 0: the effect reports this many audio output buses
    int32_t mainOutputChannels = kAsBuilt;  // else: the effect's main output has this many channels
    int32_t everyOutputChannels = kAsBuilt;  // else: each of the effect's audio outputs has this many
    // The effect's editor view (an X11 child of the parent it is attached to).
    bool noView = false;          // createView answers null
    bool refuseX11 = false;       // the view takes no X11 parent
    int32_t viewWidth = 300;      // what getSize answers before attached
    int32_t viewHeight = 120;
    int32_t attachedWidth = 0;    // > 0: the size getSize answers after attached
    int32_t attachedHeight = 0;
    int32_t resizeWidth = 0;      // not both 0: the view asks its frame for this size from its timer
    int32_t resizeHeight = 0;

    // Records.
    int32_t entryCalls = 0;
    int32_t processCalls = 0;
    char calls[64][40] = {};      // setActive/setProcessing/setupProcessing in order
    int32_t callCount = 0;
    vst3::ProcessContext lastContext = {};
    int32_t lastSymbolicSize = -1;
    int32_t lastProcessMode = -1;
    double setupRate = 0.0;       // the last setupProcessing's rate and block size
    int32_t setupBlock = 0;
    vst3::Event lastEvents[64] = {};
    int32_t lastEventCount = 0;
    // The input parameter points of the last block with any.
    uint32_t pointIds[32] = {};
    int32_t pointOffsets[32] = {};
    double pointValues[32] = {};
    int32_t pointCount = 0;
    int32_t setStateCalls = 0;
    int32_t setComponentStateCalls = 0;
    int32_t controllerSetStateCalls = 0;
    int32_t lastStateSize = 0;
    int32_t setParamNormalizedCalls = 0;
    uint32_t lastSetParamId = 0;
    double lastSetParamValue = 0.0;
    int32_t connectCalls = 0;
    int32_t disconnectCalls = 0;
    int32_t terminateCalls = 0;
    int32_t handlerSets = 0;
    void* handler = nullptr;      // the last component handler given
    int32_t viewsCreated = 0;
    int32_t viewsReleased = 0;
    int32_t attachedCalls = 0;
    uint64_t attachedParent = 0;
    char attachedType[32] = {};
    int32_t removedCalls = 0;
    bool parentAliveAtRemoved = false;  // the parent X window still existed
    bool viewAliveAtRemoved = false;    // and our own child of it
    int32_t onSizeCalls = 0;
    int32_t onSizeWidth = 0;
    int32_t onSizeHeight = 0;
    int32_t resizeAnswer = -99;
    int32_t timerCalls = 0;
    int32_t descriptorCalls = 0;
    bool gotRunLoop = false;
    uint64_t viewWindow = 0;

    void reset() { *this = TestVst3Control(); }
    void log(const char* text)
    {
        if (callCount >= 64)
            return;
        int i = 0;
        for (; text[i] && i < 39; ++i)
            calls[callCount][i] = text[i];
        calls[callCount][i] = 0;
        ++callCount;
    }
};

using Vst3ControlProc = TestVst3Control* (*)();

} // namespace tarvik::test
