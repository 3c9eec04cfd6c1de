#pragma once
#include "devices/block/BlockFrame.h"
#include "devices/block/LeftNotes.h"
#include "devices/manager/DeviceUse.h"
#include "devices/manager/DrivingDevice.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSource.h"
#include "platform/link/LinkFiles.h"
#include "platform/link/LinkLayout.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class NodletInstance;
class Semaphore;
struct SlaveDeviceRecord;
namespace link {
struct trv_ah_server_t;
}

// The patch module that stands for the host in slave mode: the host's
// mixer drives the patch through the link (platform/link). Its audio inputs
// ("ReWireDevice.ReWireChannels", default 16) and MIDI inputs go to the
// host, its MIDI outputs carry the host's MIDI, and as a sync source it
// hands the host's transport to the patch. Both MIDI sides have
// "ReWireDevice.ReWireMIDIPorts" ports (default 1).
//
// Playing means serving the link: onPlay reads the pid file, attaches a
// server to that process and waits for its first request (100 ms, then the
// installed waiter, which the GUI shows as the wait dialog). Every process
// request then runs one block of the patch through BlockFrame on the
// link's server thread: the host's transport copied in, the host's MIDI
// handed out, the cables into each input summed and written into the
// shared block as 32-bit floats, the patch's MIDI written back. A block
// size or rate other than the patch's posts the DSP change (event 4) and
// blocks processing until the next onPlay. Audio goes to the host only
// when the channels (at most 96) and the block (at most 512 frames) fit
// the shared block; otherwise the user is told once and no audio is sent.
//
// Threads: construction, init, acquire, release, onPlay, onStop,
// killServer, idle and destruction on the GUI thread; innerCallback and
// clientDead on the link's server thread under the server's mutex (the
// detach inside killServer calls clientDead on the GUI thread after the
// server thread ended). The request path does not allocate, wait or log:
// its lines reach the log as instance events.
class SlaveDevice : public Nodlet, public SyncSource, public NonGuiIdleListener, public DrivingDevice,
                    private BlockIO {
public:
    static constexpr uint32_t kStopTimeoutMs = 2500;
    static constexpr int kFirstRequestWaitMs = 100;

    SlaveDevice(const std::string& typeId, int32_t deviceIndex, int32_t kind, int32_t numIns, int32_t numOuts,
                const std::string& uniqueName);
    ~SlaveDevice() override;

    // What the slave device factory makes.
    static Nodlet* make(const std::string& typeId, int32_t index, const SlaveDeviceRecord& record);

    // Waits on the GUI thread until started turns true or the user cancels;
    // true when started. The GUI installs the wait dialog; without one the
    // wait polls for at most 10 s.
    using Waiter = std::function<bool(const std::string& title, const std::string& message,
                                      const std::atomic<bool>& started)>;
    static void setWaiter(Waiter waiter);
    static bool hasWaiter();

    // The params file's stamp that the idle pass compares with; the
    // start-up sets it when it finds the file.
    static void setParamsFileStamp(const link::FileStamp& stamp);
    static link::FileStamp paramsFileStamp();
    // How long a failed attach waits before the idle pass tries again.
    static constexpr uint64_t kAttachRetryNanos = 1000000000ull;

    // The folder of the pid and params files and the client's socket
    // (getNodletTempDir unless set; tests set their own). GUI thread.
    static void setLinkFolder(const std::string& folder);

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return Nodlet::getUID(); }
    // A step of an edit that changes a cable into or out of the device runs
    // beside its blocks, the device fenced (blockInput, blockOutput).
    bool passesBesideEdits() const override { return true; }

    void process() override {}
    void initialize() override;
    void dspInfoChanged() override;
    void acquire() override;
    void release() override;

    // DrivingDevice.
    bool onPlay() override;
    bool onStop() override;
    bool isDriving() const override { return playing_.load(std::memory_order_acquire); }

    // NonGuiIdleListener: watches the params file and the link. A new
    // params file (the device set up its link again) restarts serving; so
    // does a link that ended while serving with the params file in place,
    // first a second after the end, then a second apart while attaching
    // fails (each try logged).
    void onNonGuiIdle() override { idle(); }
    void idle();

    // The server's callbacks (user data: the module).
    static void innerCallback(void* sharedInfo, void* module);
    static void clientDead(void* module);
    bool killServer();

    // The current server record, or null. GUI thread; a caller that
    // serves a request itself holds the record's mutex.
    link::trv_ah_server_t* getServer() const { return server_; }
    bool isServerRunning() const { return serverRunning_.load(std::memory_order_acquire); }
    bool isResetRequested() const { return resetRequested_.load(std::memory_order_acquire); }
    int32_t getNumOuts() const { return numOuts_; }
    // Blocks answered without processing because the graph lock was busy.
    uint64_t busyBlocks() const { return busyBlocks_.load(std::memory_order_relaxed); }

private:
    // The bodies of onPlay and onStop.
    bool startServing();
    bool stopServing();
    void request(link::SlaveSharedInfo* info);
    void firstRequest(link::SlaveSharedInfo* info);
    // BlockIO: the host's MIDI into the outputs; the inputs into the block.
    void blockInput(uint64_t stamp) override;
    void blockOutput(uint64_t stamp) override;
    // The channels sent scaled down to silence over the block (in: up from
    // it), around the blocks a removal or a closing patch holds.
    void fadeOutput(bool in) override;
    // Silence into the channels sent, for a held block.
    void silenceChannels();
    // The host's MIDI of a request while a step of an edit leaves the
    // device, and in the first block after (blockInput).
    void readClientMidiBesideStep(bool left);
    // The note-offs owed to the host after a step left the device, port p.
    void sendOwedNoteOffs(int32_t p);
    void postLine(const char* text, const char* detail = nullptr);
    void postMessage(const std::string& text);
    void clearChannelTable();
    void reserveMidiRoom();

    const int32_t deviceIndex_;
    const int32_t kind_;
    const int32_t numIns_;
    int32_t numOuts_ = 16;
    int32_t midiPorts_ = 1;
    const std::string uniqueName_;
    NodletInstance* instance_ = nullptr;
    std::atomic<bool> playing_{false};
    std::atomic<bool> serverRunning_{false};
    std::atomic<bool> firstCallback_{false};
    std::atomic<bool> resetRequested_{false};
    bool paramsChanged_ = false;
    // GUI thread: serving was started (onPlay succeeded, or the idle pass
    // is attaching again) and not stopped; a start or stop in progress,
    // whose wait may run idle passes; the user cancelled the last wait;
    // when the idle pass may try to attach again.
    bool serving_ = false;
    bool busy_ = false;
    bool waitCancelled_ = false;
    bool lossSeen_ = false;  // the idle pass saw the link ended
    int attachResult_ = 0;  // of the last attach (trv_ah_server_attach)
    uint64_t nextAttachNanos_ = 0;
    bool channelsFit_ = false;
    double blocksPerSecond_ = 0.0;
    double loadAverage_ = 0.0;
    DeviceUse use_;
    double overloadThreshold_ = 1.0;
    link::trv_ah_server_t* server_ = nullptr;
    std::unique_ptr<Semaphore> stopped_;  // "SlaveDevice"
    float* channelTable_[link::kMaxAudioChannels] = {};
    std::vector<Sample> mixBuffer_;
    std::vector<MIDIEvent> gathered_;  // one MIDI input's events of the block
    // Server thread: the blocks before left the device for a step of an
    // edit, on its MIDI outputs (the host's MIDI) and on what it sends the
    // host; the host's MIDI of a request read aside; the notes sent to the
    // host on and not yet off, by port.
    bool hostMidiLeft_ = false;
    bool sendingLeft_ = false;
    std::vector<std::vector<MIDIEvent>> clientMidi_;
    std::vector<SoundingNotes> sounding_;
    std::vector<float> loads_;
    // The request being served (server thread, inside BlockFrame::run).
    link::SlaveSharedInfo* info_ = nullptr;
    uint8_t* block_ = nullptr;
    bool busyReported_ = false;
    std::atomic<uint64_t> busyBlocks_{0};
};

} // namespace tarvik
