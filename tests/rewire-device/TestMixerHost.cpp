/*
 * Loads the device library and plays the mixer for it: a thread calls driveAudio() once per block
 * period and records what comes back. open(), changeAudio() and close() start and stop that
 * thread; rate_, frames_ and channels_ are set while it is stopped, so run() reads them without a
 * lock. A failed load or a missing entry point leaves bound_ false, and open() then refuses.
 */
#include "rewire-device/TestMixerHost.h"

#include <chrono>
#include <cstring>
#include <dlfcn.h>

namespace tarvik::test {

namespace {

template <class F>
bool bind(void* library, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(library, name));
    return out != nullptr;
}

} // namespace

TestMixerHost::TestMixerHost(const std::string& libraryPath)
{
    // RTLD_NOW makes a library with an unresolved function fail here rather than at its first
    // call; RTLD_LOCAL keeps its symbols from libraries loaded later.
    library_ = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
        return;
    EntryPoints& e = entry_;
    bound_ = bind(library_, "RWDEFGetDeviceNameAndVersion", e.getDeviceNameAndVersion)
          && bind(library_, "RWDEFGetDeviceInfo", e.getDeviceInfo) && bind(library_, "RWDEFOpenDevice", e.openDevice)
          && bind(library_, "RWDEFGetEventInfo", e.getEventInfo)
          && bind(library_, "RWDEFGetEventBusInfo", e.getEventBusInfo)
          && bind(library_, "RWDEFGetEventChannelInfo", e.getEventChannelInfo)
          && bind(library_, "RWDEFGetEventControllerInfo", e.getEventControllerInfo)
          && bind(library_, "RWDEFGetEventNoteInfo", e.getEventNoteInfo)
          && bind(library_, "RWDEFSetAudioInfo", e.setAudioInfo)
          && bind(library_, "RWDEFLaunchPanelApp", e.launchPanelApp)
          && bind(library_, "RWDEFIsPanelAppLaunched", e.isPanelAppLaunched)
          && bind(library_, "RWDEFQuitPanelApp", e.quitPanelApp) && bind(library_, "RWDEFIdle", e.idle)
          && bind(library_, "RWDEFDriveAudio", e.driveAudio) && bind(library_, "RWDEFIsCloseOK", e.isCloseOK)
          && bind(library_, "RWDEFCloseDevice", e.closeDevice);
}

TestMixerHost::~TestMixerHost()
{
    // The audio thread runs the library's code, so it has to end before the library is unloaded.
    close();
    if (library_)
        ::dlclose(library_);
}

bool TestMixerHost::open(uint32_t rate, uint32_t frames, uint32_t channels)
{
    if (!bound_)
        return false;
    static ReWireDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    entry_.getDeviceInfo(&info);
    ReWireOpenRecord record;
    record.audio.sampleRate = rate;
    record.audio.maxBlockFrames = frames;
    if (entry_.openDevice(&record) != 1)
        return false;
    rate_ = rate;
    frames_ = frames;
    channels_ = channels;
    // Room for thirty seconds, so that within them the audio thread does not reallocate while it
    // appends.
    channel0.reserve(size_t(rate) * 30);
    stop_ = false;
    audio_ = std::thread([this] { run(); });
    return true;
}

void TestMixerHost::close()
{
    // Never opened or already closed: the destructor may call this after a test did.
    if (!audio_.joinable())
        return;
    stop_ = true;
    audio_.join();
    // A block without requested channels: the next idle pass sees the stop.
    ReWireDriveInput in;
    std::memset(&in, 0, sizeof in);
    in.size = sizeof in;
    in.frames = frames_;
    ReWireDriveOutput out;
    std::memset(&out, 0, sizeof out);
    out.size = sizeof out;
    entry_.driveAudio(&in, &out);
    entry_.idle();
    if (entry_.isCloseOK() == 1)
        entry_.closeDevice();
}

void TestMixerHost::changeAudio(uint32_t rate, uint32_t frames)
{
    // The thread ends first, so that no block of the old size runs beside setAudioInfo() and run()
    // can size its buffers anew. channel0 and blocks carry on across the change, while the song
    // position starts again at 0.
    if (audio_.joinable()) {
        stop_ = true;
        audio_.join();
    }
    ReWireAudioInfo info;
    info.sampleRate = rate;
    info.maxBlockFrames = frames;
    entry_.setAudioInfo(&info);
    rate_ = rate;
    frames_ = frames;
    stop_ = false;
    audio_ = std::thread([this] { run(); });
}

void TestMixerHost::sendNote(uint8_t note)
{
    // There is room for one note: a second one sent before the next block replaces the first.
    pendingNote_.store(note);
}

void TestMixerHost::run()
{
    std::vector<float> buffers(size_t(channels_) * frames_);
    std::vector<ReWireEvent> inEvents(16), outEvents(64);
    ReWireDriveInput in;
    ReWireDriveOutput out;
    double ppq = 0.0;
    auto next = std::chrono::steady_clock::now();
    // 441 frames at 44100 Hz give 10000000 ns; 512 at 48000 Hz give 10666666, cut to whole
    // nanoseconds.
    const auto period = std::chrono::nanoseconds(uint64_t(frames_) * 1000000000ull / rate_);
    while (!stop_) {
        std::memset(&in, 0, sizeof in);
        in.size = sizeof in;
        in.eventSize = in.eventSize2 = sizeof(ReWireEvent);
        in.events = inEvents.data();
        in.eventCapacity = uint32_t(inEvents.size());
        // The exchange takes the note and empties the slot in one step, so it goes out once. Empty
        // is -1 because 0 is a valid note.
        if (const int32_t note = pendingNote_.exchange(-1); note >= 0) {
            ReWireMidiEvent m;
            std::memset(&m, 0, sizeof m);
            m.type = ReWireEvent::Midi;
            m.frameOffset = kNoteOffset;
            m.kind = 0x90;
            m.data1 = uint16_t(note);
            m.data2 = 100;
            inEvents[0] = reWireEvent(m);
            in.eventCount = 1;
            std::lock_guard<std::mutex> guard(lock);
            // blocks is raised after the device's call, so here it is the index of the block about
            // to run.
            noteBlock = blocks;
        }
        for (uint32_t c = 0; c < channels_; ++c) {
            setReWireBit(in.requestedChannels, c);
            in.channels[c] = buffers.data() + size_t(c) * frames_;
        }
        in.frames = frames_;
        in.playMode = 1;
        in.tempo = 120000;
        in.signatureNumerator = 4;
        in.signatureDenominator = 4;
        // ppq stays a double so that the cut to an integer does not add up: blocks of 441 at 44100
        // Hz advance it by 0.02, giving 0, 307, 614. That step of two quarter notes a second has
        // to match the tempo above.
        in.songPosition = uint32_t(ppq * 15360.0);
        ppq += 2.0 * frames_ / rate_;
        std::memset(&out, 0, sizeof out);
        out.size = sizeof out;
        out.eventSize = out.eventSize2 = sizeof(ReWireEvent);
        out.events = outEvents.data();
        out.eventCapacity = uint32_t(outEvents.size());
        // 9 is neither silence nor a sample of a sine of amplitude 0.5, so a buffer the device
        // left alone stands out.
        std::fill(buffers.begin(), buffers.end(), 9.0f);
        entry_.driveAudio(&in, &out);
        {
            std::lock_guard<std::mutex> guard(lock);
            channel0.insert(channel0.end(), buffers.begin(), buffers.begin() + frames_);
            for (uint32_t i = 0; i < out.eventCount && i < outEvents.size(); ++i) {
                if (outEvents[i].type == ReWireEvent::Midi)
                    midi.push_back(Received{blocks, reWireView<ReWireMidiEvent>(outEvents[i])});
                else if (outEvents[i].type == ReWireEvent::EventInfoChanged)
                    ++targetNotifications;
            }
            ++blocks;
        }
        // The deadline moves on by the period and not from the current time, so a late block
        // shortens the next wait and the average pace holds.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

} // namespace tarvik::test
