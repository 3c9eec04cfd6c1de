#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// A note the echo schedules, a step of an echo pattern, or a played note.
struct EchoNote {
    static constexpr int32_t kFree = 128;
    int32_t note = kFree; // in pattern steps 60 stands for the played note
    float velocity = 1.0f;
    int32_t kind = 0x90; // 0x90 or 0x80, without the channel
    int32_t channel = 0;
    uint32_t offset = 0;
    double wait = 0.0; // pattern steps: quarter notes to the next step
    float cents = 0.0f;
    bool echo = false;

    bool isFree() const { return note == kFree; }
};

// The timing of the MIDI echo. Every played note becomes a voice; when its
// key is released, the voice repeats it through a four-step pattern (echo
// on, off, on, off, looping): one "duration" after the previous echo, every
// second echo later by the swing amount, each quieter by "decay" until the
// level falls below 0. A note shorter than the duration echoes as long as it
// was held; a longer one echoes from its release as a legato train. In mono
// mode only one note sounds at a time: played notes win over echoes, louder
// echoes over quieter ones.
//
// Everything is fixed-size: 128 voices, 128 patterns, 512 pattern records,
// queues of 1024. A note-on that finds no free voice is dropped; the queues
// keep their last 256 places for note-offs. A voice plays at most
// kMaxStepsPerRun steps in one run, and the duration is at least
// kMinDuration, so a tiny duration with no decay cannot hold up the
// processing thread.
//
// Threads: the processing thread calls everything (the module applies
// parameter changes at the start of its block).
class EchoScheduler {
public:
    static constexpr size_t kVoices = 128;
    static constexpr size_t kPatterns = 128;
    static constexpr size_t kRecords = 512;
    static constexpr size_t kQueueSize = 1024;
    static constexpr size_t kNoteOffRoom = 256;
    static constexpr int kMaxStepsPerRun = 256;
    static constexpr double kMinDuration = 0.001; // quarter notes

    EchoScheduler();

    void noteOn(int note, uint32_t offset, int channel, float velocity, float cents);
    // True when the voice takes the release over (the note-off is not passed
    // on); the note-off itself is queued in any case.
    bool noteOff(int note, uint32_t offset, int channel, float cents);
    void run(uint32_t frames, uint32_t start, uint32_t blockSize);
    void setMono(bool on);

    void setTempo(double bpm) { tempo_ = bpm; }
    void setSampleRate(double rate) { sampleRate_ = rate; }
    void setDuration(double quarterNotes);
    void setSwing(double swing) { swing_ = swing; }
    void setDecay(double decay) { decay_ = decay; }
    double tempo() const { return tempo_; }
    double duration() const { return duration_; }
    bool mono() const { return mono_; }
    size_t voicesInUse() const { return heldCount_; }

    size_t outputCount() const { return output_.count; }
    EchoNote popOutput() { return output_.pop(); }

private:
    struct Voice {
        int32_t note = 0;
        float cents = 0.0f;
        float velocity = 0.0f;
        double countdown = 0.0;
        int32_t step = -1;
        int32_t pattern = -1;
        bool free = true;
        // The echo note this voice has sounding (its level as a byte).
        bool echoSounding = false;
    };
    struct Pattern {
        bool free = true;
        int32_t count = 0;
        std::array<int16_t, 4> steps{};
    };
    template <class T>
    struct Ring {
        std::array<T, kQueueSize> items{};
        size_t count = 0, read = 0, write = 0;
        bool push(const T& item, size_t limit = kQueueSize)
        {
            if (count >= limit)
                return false;
            items[write] = item;
            write = (write + 1) % kQueueSize;
            ++count;
            return true;
        }
        T pop()
        {
            if (count == 0)
                return T{};
            const T item = items[read];
            read = (read + 1) % kQueueSize;
            --count;
            return item;
        }
    };
    struct Key {
        int32_t note = 0;
        float cents = 0.0f;
    };

    double toSamples(double quarterNotes) const { return quarterNotes * sampleRate_ * 60.0 / tempo_; }
    double toQuarterNotes(double samples) const { return samples * (tempo_ / 60.0) / sampleRate_; }
    static bool keyBefore(const Key& a, const Key& b);
    int findHeld(Key key) const;
    void eraseHeld(size_t pos);
    void insertHeld(int voice);
    int takeVoice();
    int takePattern();
    int takeRecord();
    void freeVoice(int voice);
    bool pushScheduled(const EchoNote& n);
    bool pushOutput(const EchoNote& n);
    bool playStep(int voice);
    void closeVoiceNotes(int voice, uint32_t time);
    void removeVoice(Key key, bool close, uint32_t time);
    void sortScheduled();
    void moveScheduled();
    void moveMono(const EchoNote& r);
    EchoNote monoOff(uint32_t offset) const;

    std::array<EchoNote, kRecords> records_{};
    std::array<Pattern, kPatterns> patterns_{};
    std::array<Voice, kVoices> voices_{};
    size_t recordCursor_ = 0, patternCursor_ = 0, voiceCursor_ = 0;
    std::array<int16_t, kVoices> held_{};
    size_t heldCount_ = 0;
    Ring<EchoNote> scheduled_, output_;
    Ring<Key> finished_;
    std::array<EchoNote, kQueueSize> sortScratch_{};
    double tempo_ = 120.0, sampleRate_ = 44100.0, duration_ = 0.5, swing_ = 0.0, decay_ = 0.3;
    bool mono_ = true, monoJustEnabled_ = false;
    double runPosition_ = 0.0;
    EchoNote current_{};
};

} // namespace tarvik
