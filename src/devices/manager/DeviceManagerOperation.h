#pragma once

namespace tarvik {

// The numbers of the device manager's "DeviceManager ASSERT failed " line,
// one per operation handed no instance.
enum DeviceManagerOperation : int {
    OpRegister = 1,
    OpUnregister,
    OpIsPlaying,
    OpPlayStop,
    OpSetOffline,
    OpBeginBlock,
    OpEndBlock,
    OpProcessCount,
    OpResetProcessCount,
    OpBlockHostTime,
    OpStoreLoads,
    OpTakeLoads,
    OpSetOverload,
    OpTakeOverload,
    OpReserveAudio,
    OpAcquireAudio,
    OpReleaseAudio,
    OpReserveSlave,
    OpAcquireSlave,
    OpReleaseSlave,
    OpAcquireMIDI,
    OpReleaseMIDI,
};

} // namespace tarvik
