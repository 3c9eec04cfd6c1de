#pragma once
#include "rewire-device/SlaveAdapterListener.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {
inline namespace rwdev {

// Regroups host blocks of any size B (1..maxClientSize) into application
// blocks of C frames (serverSize) for its listener, with the host's MIDI
// moved into application-block time and back, and the host's transport
// records merged into one record per application block (its tempo from the
// quarter notes the block covers). Output runs C frames late, or not at all
// late in the ACGM mode, which holds only while every host block is a whole
// multiple of C (another block size falls back to the latency mode).
//
// Threads: construction and destruction on the mixer's main thread; every
// other call on the host's audio thread, one at a time; no lock. The FIFOs
// and queues are allocated up front; receive allocates nothing unless a
// block carries more MIDI than the queues were reserved for.
class SlaveAdapter {
public:
    // One queued host transport record: where its block starts in the input
    // FIFO, its frames, and how many of them no application block covered.
    struct SlaveSyncInfo {
        SyncInfo sync;
        int32_t fifoOffset;
        int32_t frames;
        int32_t framesLeft;
    };

    SlaveAdapter(int32_t numIn, int32_t numOut, int32_t serverSize, int32_t maxClientSize, bool acgm,
                 SlaveAdapterListener* listener, bool is64);
    ~SlaveAdapter();
    SlaveAdapter(const SlaveAdapter&) = delete;
    SlaveAdapter& operator=(const SlaveAdapter&) = delete;

    int32_t getLatency() const { return latency_; }
    int32_t getServerSize() const { return serverSize_; }
    int32_t getMaxClientSize() const { return maxClientSize_; }
    bool isACGM() const { return acgm_; }
    // Decides the latency at the next priming.
    void setACGM();
    void resetContent();
    // A new application block size: unprimed, latency mode; the FIFOs grow
    // (logged) only when they must.
    void resetServerSize(int32_t size);
    // The reason code of the last application-block transport that failed
    // its check ("SlaveAdapter"), taken (0 for none). Any thread.
    int32_t takeSyncFailure() { return lastSyncFailure_.exchange(0, std::memory_order_relaxed); }

    // One host block of B frames. A block outside 1..maxClientSize gets
    // silent outputs and is otherwise ignored. chansActive (or null): the
    // output channels to fill.
    void receive(float** in, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                 std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive);
    void receive64(double** in, double** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                   std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive);

private:
    template <class S>
    struct Fifo {
        S** channels = nullptr;
        S* data = nullptr;
    };
    template <class S>
    void run(Fifo<S>& inFifo, Fifo<S>& outFifo, S** inPtrs, S** outPtrs, S** in, S** out, int32_t frames,
             const std::vector<SlaveMidiEvent>& midiIn, std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync,
             const int32_t* chansActive);
    // run's steps: the host's frames, MIDI and transport into the input
    // FIFO and queues; the whole server blocks the input holds (outPos on
    // past them, returned); the output FIFO's first frames and the MIDI due
    // in them to the host, the rest moved to the front.
    template <class S>
    void queueInput(Fifo<S>& inFifo, S** in, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                    const SyncInfo& sync);
    template <class S>
    int32_t runBlocks(Fifo<S>& inFifo, Fifo<S>& outFifo, S** inPtrs, S** outPtrs, int32_t blocks, int32_t outPos,
                      const SyncInfo& sync);
    template <class S>
    void deliverOutput(Fifo<S>& outFifo, S** out, int32_t frames, std::vector<SlaveMidiEvent>& midiOut,
                       const int32_t* chansActive, int32_t outPos);
    void allocate();
    void release();
    void zeroFifos();
    void blockTransport(int32_t start, const SyncInfo& sync);
    void advanceTransport();

    Fifo<float> inFifo_, outFifo_;
    Fifo<double> inFifo64_, outFifo64_;
    std::vector<float*> inPtrs_, outPtrs_;
    std::vector<double*> inPtrs64_, outPtrs64_;
    std::vector<SlaveMidiEvent> midiInQueue_, midiOutQueue_, blockMidiIn_, blockMidiOut_;
    std::vector<SlaveSyncInfo> syncQueue_;
    SyncInfo blockSync_;
    const int32_t numIn_;
    const int32_t numOut_;
    int32_t serverSize_;
    const int32_t maxClientSize_;
    bool needsPriming_ = true;
    int32_t inFill_ = 0;
    int32_t outFill_ = 0;
    bool acgm_;
    SlaveAdapterListener* const listener_;
    int32_t latency_ = 0;
    int32_t fifoSize_;
    const bool is64_;
    std::atomic<int32_t> lastSyncFailure_{0};
};

} // namespace rwdev
} // namespace tarvik
