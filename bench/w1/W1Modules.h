#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"

#include <memory>
#include <vector>

namespace tarvik::w1 {

// The workload's modules. Processing thread for process; the rest while
// the patch is built.

// A sine voice: no input, one output.
class SineVoice : public Nodlet {
public:
    explicit SineVoice(double frequency);
    void initialize() override;
    void process() override;

private:
    double frequency_;
    // Taken once: a look-up of the shared table in process() would test its
    // guard every block and keep the table's construction in the prologue.
    const Sample* table_ = nullptr;
    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
};

// The one-pole low-pass of the workload: one input, one output.
class OnePole : public Nodlet {
public:
    explicit OnePole(double corner);
    void initialize() override;
    void process() override;

private:
    double corner_;
    Sample c_ = 0;
    Sample state_ = 0;
};

// A constant block (the corner frequency fed to the project's own filter).
class ConstantSource : public Nodlet {
public:
    explicit ConstantSource(Sample value);
    void process() override;

private:
    Sample value_;
};

// The patch's end: one input whose blocks are kept for the output file.
// Run by the bench after the walk, as a device's driver runs its device.
class Capture : public Nodlet {
public:
    Capture();
    void process() override;
    // Keep room for this many samples (no allocation while processing).
    void reserve(size_t samples) { kept_.reserve(samples); }
    const std::vector<Sample>& kept() const { return kept_; }
    void clearKept() { kept_.clear(); }

private:
    std::vector<Sample> kept_;
};

// Set from the command line (--portable): the modules keep their portable
// block loops even where the processor runs the AVX2 ones.
inline bool portableForms = false;
// Settings of a workload's patch or instance follow the flag.
inline void applyPortableForms(DSPInfo& dsp)
{
    dsp.useAVX2Forms = dsp.useAVX2Forms && !portableForms;
}

// A patch of a workload: its DSP settings (48 kHz), its modules and the
// end its driver runs; all() lists them for a schedule, the end last.
struct BenchPatch {
    explicit BenchPatch(uint32_t block) : dsp(48000, static_cast<int32_t>(block), 512, 2, 0, 0)
    {
        applyPortableForms(dsp);
    }
    std::vector<Nodlet*> all()
    {
        std::vector<Nodlet*> out;
        for (auto& m : modules)
            out.push_back(m.get());
        out.push_back(capture.get());
        return out;
    }

    DSPInfo dsp;
    std::vector<std::unique_ptr<Nodlet>> modules;
    std::unique_ptr<Capture> capture;
};

// The event chains: MIDI notes transposed, turned into discrete values
// and scaled, merged at an end whose driver runs it.

// A note on and a note off every few blocks, at offsets that move.
class NoteSource : public Nodlet {
public:
    explicit NoteSource(uint32_t seed);
    void process() override;

private:
    uint32_t seed_;
    uint32_t block_ = 0;
};

// Notes moved by a number of semitones: one MIDI input and output.
class Transpose : public Nodlet {
public:
    explicit Transpose(int step);
    void process() override;

private:
    int step_;
};

// Each note as a discrete value (note + velocity / 128).
class NoteValue : public Nodlet {
public:
    NoteValue();
    void process() override;
};

// Discrete values scaled: one discrete input and output.
class ValueScale : public Nodlet {
public:
    explicit ValueScale(double factor);
    void process() override;

private:
    double factor_;
};

// The chains' end: every cable merged into one MIDI and one discrete input,
// each event kept (offset and contents) for comparing two runs.
class EventCapture : public Nodlet {
public:
    EventCapture();
    void process() override;
    void reserve(size_t values) { kept_.reserve(values); }
    const std::vector<double>& kept() const { return kept_; }

private:
    std::vector<double> kept_;
};

} // namespace tarvik::w1
