#pragma once
#include "platform/rewire/ReWireRecords.h"

#include <cstdint>

// The sixteen C entry points a mixer calls on the device library, in the
// order a mixer uses them. Records are the mixer's (platform/rewire).
//
// Threads: RWDEFDriveAudio on the mixer's audio thread; every other entry
// point on its main thread. The audio thread never waits: it counts itself
// in before it looks at the device object, and the main thread lowers the
// gate and waits (bounded) for a block in progress before it deletes one.
extern "C" {
// version: 1000000; name: 32 bytes, "Tarvik Nodlet Device".
void RWDEFGetDeviceNameAndVersion(int32_t* version, char* name);
void RWDEFGetDeviceInfo(tarvik::ReWireDeviceInfo* info);
int32_t RWDEFOpenDevice(const tarvik::ReWireOpenRecord* info);
void RWDEFGetEventInfo(tarvik::ReWireEventInfo* info);
void RWDEFGetEventBusInfo(uint16_t bus, tarvik::ReWireEventBusInfo* info);
void RWDEFGetEventChannelInfo(const tarvik::ReWireEventChannelKey* target, tarvik::ReWireEventChannelInfo* info);
void RWDEFGetEventControllerInfo(const tarvik::ReWireEventChannelKey* target, uint16_t controller, void* info);
void RWDEFGetEventNoteInfo(const tarvik::ReWireEventChannelKey* target, uint16_t note,
                           tarvik::ReWireEventNoteInfo* info);
void RWDEFSetAudioInfo(const tarvik::ReWireAudioInfo* info);
// 1 when the application runs (or was started), 200 when it cannot be.
int32_t RWDEFLaunchPanelApp();
int32_t RWDEFIsPanelAppLaunched();
int32_t RWDEFQuitPanelApp();
void RWDEFIdle();
void RWDEFDriveAudio(const tarvik::ReWireDriveInput* in, tarvik::ReWireDriveOutput* out);
int32_t RWDEFIsCloseOK();
void RWDEFCloseDevice();
}
