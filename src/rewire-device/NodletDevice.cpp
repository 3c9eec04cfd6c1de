/*
 * Passes a mixer's audio blocks to a separate application through shared memory and brings its
 * audio and MIDI back. init() settles the client block size and creates the client agent and the
 * adapter. driveAudio() then fetches the shared block for a host block and calls slaveCallback()
 * directly when the sizes match, or hands the work to the adapter when they do not. The client
 * size can change while running, and buffSizeClient_, the shared header and the channel pointers
 * must then change together. When the application does not answer, the active outputs are
 * silenced.
 */
#include "rewire-device/NodletDevice.h"

#include "rewire-device/DeviceFiles.h"
#include "rewire-device/DeviceUtilities.h"
#include "rewire-device/SlaveAdapter.h"
#include "rewire-device/trv_ah_client.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>

namespace tarvik {
inline namespace rwdev {

namespace {

// The transport record of a host block carries its frames in 16 bits.
constexpr int64_t kLargestHostBlock = 32767;

// 0 and 1 do not count as powers of two here.
bool isPowerOfTwo(uint32_t v)
{
    return v >= 2 && (v & (v - 1)) == 0;
}

// Smearing the top bit of v - 1 downwards and adding 1 rounds up and leaves exact powers alone:
// 480 gives 479, then 511, then 512, and 512 stays 512. For 0 and for values above 2^31 the sum
// wraps to 0.
uint32_t nextPowerOfTwo(uint32_t v)
{
    uint32_t p = v - 1;
    p |= p >> 1;
    p |= p >> 2;
    p |= p >> 4;
    p |= p >> 8;
    p |= p >> 16;
    return p + 1;
}

// Brings a rounded size into 32..512. The 0 that nextPowerOfTwo() returns on wrapping stands for a
// huge request and also ends at 512.
int64_t clientSizeFor(uint32_t p)
{
    return p >= 513 || p == 0 ? 512 : p <= 31 ? 32 : p;
}

int32_t clampedChannels(int32_t n)
{
    const int32_t c = std::clamp(n, 1, NodletDevice::kMaxChannels);
    if (c != n)
        Log::error("NodletDevice: channel count %d outside 1..%d, using %d", n, NodletDevice::kMaxChannels, c);
    return c;
}

// The bound also makes the later casts of the host block size to 32 bits lossless. A size of 0 is
// accepted, and driveAudio() then turns down every block.
int64_t boundedHostBlock(int64_t n)
{
    const int64_t b = std::clamp<int64_t>(n, 0, kLargestHostBlock);
    if (b != n)
        Log::error("NodletDevice: largest block size %lld outside 0..%lld, using %lld", (long long)n,
                   (long long)kLargestHostBlock, (long long)b);
    return b;
}

} // namespace

NodletDevice::NodletDevice(int64_t sampleRate, int64_t maxBuffSize, int32_t numChannels)
    : sampleRate_(sampleRate), maxBuffSize_(boundedHostBlock(maxBuffSize)), numChannels_(clampedChannels(numChannels))
{
    Log::info("Tarvik Nodlet Device built on: %s %s", __DATE__, __TIME__);
    Log::info("mixed mode");
}

NodletDevice::~NodletDevice()
{
    Log::info("NodletDevice::~NodletDevice() in");
    if (initialized_)
        clean();
    notes_.flush();
    Log::info("NodletDevice::~NodletDevice() out");
}

bool NodletDevice::init()
{
    Log::info("NodletDevice::init() in");
    iter_ = 0;
    shmInitialized_ = false;
    directMatch_ = false;
    alwaysUseAdapter_ = false;
    // The presence of the key counts, not its value: a stored 0 turns the adapter on too.
    if (getKeyLong("ReWireDevice.AlwaysUseAdapter") != -1) {
        alwaysUseAdapter_ = true;
        Log::info("NodletDevice::init() always using adapter per config");
    }
    const int64_t B = maxBuffSize_;
    const uint32_t P = nextPowerOfTwo(uint32_t(B));
    Log::info("NodletDevice::init() max:%lld next Power2:%u", (long long)B, P);
    int64_t C;
    if (B == 32 || B == 64 || B == 128 || B == 256 || B == 512) {
        C = B;
        directMatch_ = true;
    } else {
        // Other sizes go to the next power of two within 32..512: 20 gives 32, 100 gives 128, 480
        // gives 512 and 1024 gives 512.
        C = B >= 513 ? 512 : B <= 31 ? 32 : P;
    }
    if (const int64_t F = getKeyLong("ReWireDevice.ForceBufferSize"); F != -1) {
        Log::info("NodletDevice::init() forced buffer size per config!! : %lld", (long long)F);
        if (isPowerOfTwo(uint32_t(F))) {
            C = std::min<int64_t>(uint32_t(F), 512);
        } else {
            // A forced 300 becomes 512. A negative setting turns into a huge unsigned number,
            // wraps to 0 in the rounding and ends at 512 as well.
            const uint32_t p = nextPowerOfTwo(uint32_t(F));
            Log::error("NOT POWER OF 2!!!!!, forcing to : %u", p);
            C = clientSizeFor(p);
        }
        // The forced size may undo or create a match, so the flag set above is worked out again.
        directMatch_ = C == B;
    }
    buffSizeClient_ = C;
    if (directMatch_)
        Log::info("NodletDevice::init() Direct match with nodlet(%lld)", (long long)B);
    else
        Log::info("NodletDevice::init() incompatible buffer size (%lld) repackaging for:%lld", (long long)B,
                  (long long)C);

    // The client writes the pid file, registers its service and writes the
    // params file that makes the application attach.
    agent2_ = trv_ah_client_create2(int32_t(std::clamp<int64_t>(sampleRate_, 0, INT32_MAX)), int32_t(C));
    if (!agent2_) {
        Log::error("NodletDevice::init() _agent2 create failure");
        popupModalMessageWindow(nullptr, "Couldnt create Nodlet connection", "Serious error!!!");
        return false;
    }
    // Filling the history with C lets a first host block of that size count as stable at once,
    // without three blocks of waiting.
    std::fill(std::begin(lastBuffSizes_), std::end(lastBuffSizes_), C);
    bool acgm = false;
    if (getKeyLong("ReWireDevice.ForceACGM") == 1)
        Log::info("ACGM config is set to true");
    if (isPowerOfTwo(uint32_t(B)) && B >= 513) {
        Log::info("ACGM - buffer size are power of two : %lld", (long long)B);
        acgm = true;
    }
    // The adapter gets a pointer to this device, so it must not outlive it; clean() destroys it
    // first. A largest block of 0 is passed on as 1.
    adapter_ = std::make_unique<SlaveAdapter>(0, numChannels_, int32_t(C), int32_t(std::max<int64_t>(B, 1)), acgm,
                                              this, false);
    Log::info("NodletDevice::init() out");
    initialized_ = true;
    return true;
}

// A null chansActive means all channels. Channels marked inactive are left untouched, since their
// buffers are not this device's to write.
void NodletDevice::silence(float** out, int64_t frames, const int32_t* chansActive) const
{
    for (int32_t ch = 0; out && frames > 0 && ch < numChannels_; ++ch)
        if (out[ch] && (!chansActive || chansActive[ch]))
            std::memset(out[ch], 0, sizeof(float) * size_t(frames));
}

void NodletDevice::driveAudio(float** in, float** out, int64_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                              std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive)
{
    ++iter_;
    if (!initialized_) {
        // No flags are passed, so before init() every output that is present is cleared.
        silence(out, frames, nullptr);
        return;
    }
    if (frames <= 0 || frames > maxBuffSize_) {
        // The mixer's buffers hold what it put there: make them silent
        // rather than leave them to be played.
        silence(out, frames, chansActive);
        return;
    }
    shm_ = trv_ah_client_get_smh2(agent2_);
    uint8_t* block = trv_ah_client_block2(agent2_);
    foundApplication_ = shm_ != nullptr;
    if (!shm_) {
        // Clearing the flag lets a later launchNodletPanel() try a start again.
        launched_.store(false, std::memory_order_relaxed);
        linkState_.store(Stopped, std::memory_order_relaxed);
        shmInitialized_ = false;
        silence(out, frames, chansActive);
        return;
    }
    // A new attach brings a new block, zeroed, which may be mapped where the
    // last one was: the header fields go into every block, so that each
    // block the application serves names this device's rate and size (a
    // size switch below compares with them), and the channel pointers
    // follow the mapping.
    shm_->client.audioInNum = 0;
    shm_->client.sampleRateClient = int32_t(std::clamp<int64_t>(sampleRate_, 0, INT32_MAX));
    shm_->client.buffSizeClient = int32_t(buffSizeClient_);
    shm_->server.audioOutNum = numChannels_;
    // The channel pointers lie inside the mapping, so they are computed again when it moves or
    // after a spell without one.
    if (block != lastBlock_ || !shmInitialized_) {
        lastBlock_ = block;
        initShmPtrs(buffSizeClient_, numChannels_, numChannels_);
        shmInitialized_ = true;
    }
    const int64_t n = frames;
    // Compared before the history is shifted, so a new size must have been seen on three blocks in
    // a row and switches on the fourth: 256, 256, 256, then 256.
    const bool stable = !alwaysUseAdapter_ && lastBuffSizes_[0] == n && lastBuffSizes_[1] == n
                     && lastBuffSizes_[2] == n && isPowerOfTwo(uint32_t(n));
    // A direct exchange needs exactly the client size. With a client size of 256, a block of 100
    // frames ends direct mode at once, and setting alwaysUseAdapter_ below keeps stable false
    // until init() runs again, so the size does not flip back and forth.
    const bool bail = directMatch_ && buffSizeClient_ != n;
    lastBuffSizes_[0] = lastBuffSizes_[1];
    lastBuffSizes_[1] = lastBuffSizes_[2];
    lastBuffSizes_[2] = n;
    if (bail) {
        notes_.note(RealtimeNotes::BailOut, n, buffSizeClient_);
        directMatch_ = false;
        alwaysUseAdapter_ = true;
    } else if (stable && n >= 32 && n <= 512) {
        // This branch also runs on each further stable block; the note is made only when the size
        // differs from the one in the header. Stable sizes below 32 reach neither branch and keep
        // the present mode.
        directMatch_ = true;
        if (shm_->client.buffSizeClient != n)
            notes_.note(RealtimeNotes::SwitchBuffSize, n);
        shm_->client.buffSizeClient = int32_t(n);
        adapter_->resetServerSize(int32_t(n));
        buffSizeClient_ = n;
        initShmPtrs(buffSizeClient_, numChannels_, numChannels_);
    } else if (stable && n >= 513) {
        // A stable power of two from 1024 up is more than the client size may be, so the client
        // stays at 512 and the adapter carries the difference.
        directMatch_ = false;
        if (shm_->client.buffSizeClient != 512)
            notes_.note(RealtimeNotes::SwitchBuffSize, 512);
        shm_->client.buffSizeClient = 512;
        buffSizeClient_ = 512;
        adapter_->resetServerSize(512);
        initShmPtrs(buffSizeClient_, numChannels_, numChannels_);
        adapter_->setACGM();
    }
    // slaveCallback() has no parameter for the channel flags, so they travel in this member. The
    // array belongs to the caller, and the pointer is dropped after the exchange.
    chansActive_ = chansActive;
    if (directMatch_) {
        slaveCallback(in, out, int32_t(n), midiIn, midiOut, sync);
    } else {
        adapter_->receive(in, out, int32_t(n), midiIn, midiOut, sync, chansActive);
        if (const int32_t code = adapter_->takeSyncFailure())
            notes_.note(RealtimeNotes::AdapterSyncFailed, code);
    }
    chansActive_ = nullptr;
    shm_ = nullptr;
    // Released last, because slaveCallback() reads audio and MIDI straight out of the shared
    // block.
    trv_ah_client_release2(agent2_);
}

void NodletDevice::initShmPtrs(int64_t frames, int32_t inputs, int32_t outputs)
{
    // Arguments out of range leave the former pointers in place.
    if (outputs < 1 || outputs > kMaxChannels || inputs > kMaxChannels || frames > link::kMaxBlockFrames)
        return;
    uint8_t* block = trv_ah_client_block2(agent2_);
    // The channel positions depend on the frame count, so this must run after every change of
    // buffSizeClient_. Channels beyond outputs become null, which slaveCallback() turns into
    // silence.
    for (int32_t c = 0; c < kMaxChannels; ++c)
        shmChannels_[c] = c < outputs ? link::audioChannel(block, c, int32_t(frames)) : nullptr;
}

void NodletDevice::slaveCallback(float** /*in*/, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                                 std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync)
{
    link::SlaveSharedInfo* shm = trv_ah_client_get_smh2(agent2_);
    if (!shm) {
        notes_.note(RealtimeNotes::NoSharedBlock);
        silence(out, frames, chansActive_);
        return;
    }
    shm->client.directBufferMatch = directMatch_ ? 1 : 0;
    std::memcpy(shm->client.syncInfo, &sync, sizeof sync);
    // Events past the limit are dropped from the end, so the earlier entries of the list are kept.
    // The copy below moves raw bytes, so SlaveMidiEvent has to stay trivially copyable.
    size_t count = midiIn.size();
    if (count > size_t(link::kMaxMidiEvents)) {
        notes_.note(RealtimeNotes::TooManyMidiIn, int64_t(count));
        count = size_t(link::kMaxMidiEvents);
    }
    shm->client.midiStreamInNumEvents = int32_t(count);
    if (count > 0)
        std::memcpy(shm->client.midiIn, midiIn.data(), count * sizeof(SlaveMidiEvent));

    if (!trv_ah_client_process2(agent2_)) {
        silence(out, frames, chansActive_);
        // The exchange returns the old value, so a lost link is noted once and not again for every
        // failing block.
        if (launched_.exchange(false, std::memory_order_relaxed)) {
            linkState_.store(Stopped, std::memory_order_relaxed);
            notes_.note(RealtimeNotes::ExchangeFailed, iter_);
        }
        return;
    }
    // The application answered: running, also when the launch already
    // marked it launched (the buses are announced only while running).
    launched_.store(true, std::memory_order_relaxed);
    linkState_.store(Running, std::memory_order_relaxed);
    for (int32_t ch = 0; out && ch < numChannels_; ++ch) {
        if (!out[ch] || (chansActive_ && !chansActive_[ch]))
            continue;
        // A shared channel is laid out for buffSizeClient_ frames; copying more would read beyond
        // it, so such a request gets zeros.
        if (shmChannels_[ch] && frames <= buffSizeClient_)
            std::memcpy(out[ch], shmChannels_[ch], sizeof(float) * size_t(frames));
        else
            std::memset(out[ch], 0, sizeof(float) * size_t(frames));
    }
    // The count was written by another process, so it is bounded before it serves as the end of a
    // range.
    const int32_t back = link::boundedEventCount(shm->server.midiStreamOutNumEvents);
    // Appended, so events already in midiOut stay.
    midiOut.insert(midiOut.end(), shm->server.midiOut, shm->server.midiOut + back);
}

// Takes things down in reverse order of creation: the adapter, then the borrowed block pointer,
// then the agent it came from. The params file goes last, since it is what makes the application
// attach.
void NodletDevice::clean()
{
    Log::info("NodletDevice::clean()");
    adapter_.reset();
    shm_ = nullptr;
    Log::info("deleting agent");
    trv_ah_client_destroy2(agent2_);
    agent2_ = nullptr;
    Log::info("deleting params files");
    const bool removed = deleteParamsFile();
    Log::info("deleting params files result:%d", removed ? 1 : 0);
}

// While launched_ is set this starts nothing and returns true. The flag falls when the shared
// block is gone or an exchange fails, and the next call then tries again.
bool NodletDevice::launchNodletPanel()
{
    if (!launched_.load(std::memory_order_relaxed))
        launched_.store(launchNodlet(), std::memory_order_relaxed);
    return launched_.load(std::memory_order_relaxed);
}

// Changes the two flags and leaves the process alone. A later launchNodletPanel() reaches
// launchNodlet(), which returns true for a child that still runs.
bool NodletDevice::shutdownNodletPanel()
{
    launched_.store(false, std::memory_order_relaxed);
    linkState_.store(Stopped, std::memory_order_relaxed);
    return true;
}

} // namespace rwdev
} // namespace tarvik
