#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/players/PooledFileSlot.h"
#include "model/module/TypeIdFor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tarvik {

class AudioFileChoices;

// "Basic Audio File Player" and "Basic Audio File Player 2": read a pooled
// audio file in memory at the frame position an input gives, sample by
// sample, with one of six interpolation kernels, gated and triggered by two
// inputs and scaled by a third. The basic player chooses its file by name
// ("Audio File"); the player 2 by an index input into the pool's audio
// files. Two more outputs carry the file's frame count and sample rate, so
// that a patch builds the position ramp itself.
//
// Threads: a file named by "Audio File" (any thread that sets it) is held
// and handed to the processing thread through a PendingPooledFile; the
// processing thread takes it over at its next block start, the non-GUI idle
// pass while the module is not processed, so a block never changes the file
// it reads. The player 2 holds and releases files on the processing thread
// as its index input changes (the pool's references take no lock).
class BasicAudioFilePlayer : public DeclaredNodlet, public NonGuiIdleListener {
public:
    // (variant, channels) -> type id.
    using Key = std::pair<int32_t, uint32_t>;
    static constexpr TypeIdFor<Key> kTypeIds[] = {
        {{0, 2}, "com.tarvik.BasicAudioFilePlayer"},   {{0, 4}, "com.tarvik.BasicAudioFilePlayer_4"},
        {{0, 6}, "com.tarvik.BasicAudioFilePlayer_6"}, {{0, 8}, "com.tarvik.BasicAudioFilePlayer_8"},
        {{1, 2}, "com.tarvik.BasicAudioFilePlayer2"},  {{1, 4}, "com.tarvik.BasicAudioFilePlayer2_4"},
        {{1, 6}, "com.tarvik.BasicAudioFilePlayer2_6"}, {{1, 8}, "com.tarvik.BasicAudioFilePlayer2_8"}};
    static constexpr uint32_t kMaxChannels = 8;
    enum Param : int32_t { AudioFile = 0, Shortcut = 1, Interpolation = 2 };

    // variant 1: the player 2; any other: the basic player. channels: 2, 4,
    // 6 or 8 audio outputs.
    explicit BasicAudioFilePlayer(int32_t variant = 0, uint32_t channels = 2);
    ~BasicAudioFilePlayer() override;

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void onNonGuiIdle() override;

    void fileAdded(const std::string& path, const std::string& name, int kind);
    void fileRemoved(const std::string& path, const std::string& name, int kind);

    // Makes a held file (or an empty hold: no file) the pending choice; the
    // module owns its reference from now on. Any thread.
    void setPendingFile(const HeldAudioFile& held) { pending_.offer(held); }
    // Takes the pending choice over; processing thread, or the idle pass
    // through the adoption gate.
    void adoptPendingFile();

    bool isPlayer2() const { return player2_; }
    uint32_t channelCount() const { return channels_; }
    bool isPlaying() const { return playing_; }
    // The file being read (null: none, or not taken over yet).
    const PxAudioFile* currentFile() const { return current_.file; }

private:
    void chooseByName();
    void chooseByIndex(int32_t index);
    void useFile(const HeldAudioFile& held);
    uint32_t firstAudioInput() const { return player2_ ? 1u : 0u; }

    const bool player2_;
    const uint32_t channels_;
    std::unique_ptr<AudioFileChoices> choices_;
    PendingPooledFile pending_;
    AdoptionGate gate_;
    bool idleRegistered_ = false;

    // Processing thread (or the idle pass inside the gate).
    HeldAudioFile current_;
    std::array<const Sample*, kMaxChannels> channelData_{};
    double frames_ = 0.0;
    double fileRate_ = 0.0;
    bool playing_ = false;
    bool indexSeen_ = false;
    int32_t lastIndex_ = 0;
};

} // namespace tarvik
