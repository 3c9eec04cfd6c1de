#pragma once
#include "platform/vst3/PVst3Records.h"

#include <cstdint>

namespace tarvik::test {

// The switches and records of the VST 3 test plug-in (TestVst3Plugin.cpp),
// reached through the exported nodletTestVst3Control() of the same loaded
// object: a test sets the behaviour before the module loads the plug-in and
// reads afterwards what the plug-in was asked.
struct TestVst3Control {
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
    bool noController = false;    // the component names no controller class
    bool twoEventBuses = false;
    bool throwInProcess = false;
    bool oddIds = false;          // a parameter of id 0x80000005 in a cycle of units
    int32_t programSteps = 1;     // the program parameter's steps; programs = steps + 1

    // Records.
    int32_t entryCalls = 0;
    int32_t processCalls = 0;
    char calls[64][40] = {};      // setActive/setProcessing/setupProcessing in order
    int32_t callCount = 0;
    vst3::ProcessContext lastContext = {};
    int32_t lastSymbolicSize = -1;
    int32_t lastProcessMode = -1;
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
