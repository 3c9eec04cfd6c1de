// One of every creatable type of the catalogue, each in a patch of its own
// walked by the engine: a noise source on every sample input and a note
// stream on every MIDI input, the type's module the patch's end. Each patch
// runs a stretch of blocks, timed (the sources' own cost, a patch without
// the module, taken off); prints the types by cost per block, most first,
// with their class (the family). --all walks one patch that holds every
// type instead, to run under a profiler.
//
//   nodlet_types [--blocks N] [--block B] [--top K] [--only TYPE-ID] [--all] [--portable]
#include "engine/walk/BlockSchedule.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/tables/SharedTables.h"
#include "modules/Register.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;

namespace {

class NoiseSource : public Nodlet {
public:
    NoiseSource()
    {
        declare("com.tarvik.bench.TypesNoise", "Types Noise");
        setChannels(SignalSample, 0, 1);
        changeCapabilities().writesWholeBlocks(true);
    }
    void process() override
    {
        Sample* y = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
            state_ = state_ * 1664525u + 1013904223u;
            y[k] = Sample(int32_t(state_)) * Sample(1.0 / 2147483648.0);
        }
    }

private:
    uint32_t state_ = 1;
};

// A note on every 4000 samples, off 1999 samples later.
class NoteStream : public Nodlet {
public:
    NoteStream()
    {
        declare("com.tarvik.bench.TypesNotes", "Types Notes");
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        const uint32_t n = dsp().bufferSize;
        for (uint32_t k = 0; k < n; ++k, ++clock_) {
            const uint64_t at = clock_ % 4000;
            if (at != 0 && at != 1999)
                continue;
            MIDIEvent e;
            e.status = at == 0 ? 0x90 : 0x80;
            e.data1 = uint8_t(40 + clock_ / 4000 % 40);
            e.data2 = at == 0 ? 100 : 0;
            e.offset = int32_t(k);
            midiPorts().out(0).push_back(e);
        }
    }

private:
    uint64_t clock_ = 0;
};

void connect(Nodlet& producer, Nodlet& listener, int in)
{
    listener.addInputConnection(&producer, Link{producer.getUID(), 0, listener.getUID(), in});
    listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, 0, Nodlet::Connect);
}

// --portable: the modules' portable block loops even where AVX2 runs.
bool portableForms = false;

struct Rig {
    Rig(uint32_t block) : dsp(48000, static_cast<int32_t>(block), 512, 2, 0, 0), context(&dsp)
    {
        dsp.useAVX2Forms = dsp.useAVX2Forms && !portableForms;
        context.setDSPInfo(&dsp);
        noise.init(&context, &dsp);
        notes.init(&context, &dsp);
    }
    // The module fed and joined; false when it cannot be made.
    Nodlet* add(const BasicNodletsCatalogue::Row& row)
    {
        Nodlet* m = BasicNodletsCatalogue::create(row);
        if (!m)
            return nullptr;
        m->init(&context, &dsp);
        m->start();
        for (const PinInfo& pin : m->getConnectors(Nodlet::Inputs)) {
            if (pin.type == SignalSample)
                connect(noise, *m, pin.index);
            else if (pin.type == SignalMIDI)
                connect(notes, *m, pin.index);
        }
        modules.emplace_back(m);
        return m;
    }
    std::vector<Nodlet*> all()
    {
        std::vector<Nodlet*> out{&noise, &notes};
        for (auto& m : modules)
            out.push_back(m.get());
        return out;
    }
    double run(size_t blocks)
    {
        BlockSchedule schedule;
        schedule.build(all());
        for (int k = 0; k < 4; ++k, stamp += dsp.bufferSize)
            schedule.run(stamp);
        const auto start = std::chrono::steady_clock::now();
        for (size_t b = 0; b < blocks; ++b, stamp += dsp.bufferSize)
            schedule.run(stamp);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    DSPInfo dsp;
    BenchContext context;
    NoiseSource noise;
    NoteStream notes;
    std::vector<std::unique_ptr<Nodlet>> modules;
    uint64_t stamp = 0;
};

struct Cost {
    std::string typeId;
    std::string className;
    double microsPerBlock;
};

} // namespace

int main(int argc, char** argv)
{
    size_t blocks = 2000;
    uint32_t block = 64;
    size_t top = 60;
    std::string only;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--blocks" && i + 1 < argc)
            blocks = static_cast<size_t>(std::clamp(std::atol(argv[++i]), 1L, 1000000L));
        else if (a == "--block" && i + 1 < argc)
            block = static_cast<uint32_t>(std::clamp(std::atoi(argv[++i]), 1, 8192));
        else if (a == "--top" && i + 1 < argc)
            top = static_cast<size_t>(std::clamp(std::atoi(argv[++i]), 1, 100000));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--portable")
            portableForms = true;
        else if (a == "--all")
            all = true;
        else {
            std::fprintf(stderr,
                         "usage: nodlet_types [--blocks N] [--block B] [--top K] [--only TYPE-ID] [--all] [--portable]\n");
            return 2;
        }
    }
    LogCapture quiet;
    // As the application starts: the processor's features read, the
    // creators registered, the tables filled; no input device of this
    // machine is read.
    ProcessorFeatures::set(ProcessorFeatures::detect());
    PHIDSystem::install(std::make_unique<PHIDMemorySystem>());
    registerBuiltinModules();
    SharedTables::fill();
    const auto wanted = [&](const BasicNodletsCatalogue::Row& row) {
        return BasicNodletsCatalogue::creatorOf(row) && (only.empty() || only == row.typeId);
    };
    if (all) {
        Rig rig(block);
        for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows())
            if (wanted(row))
                rig.add(row);
        const double s = rig.run(blocks);
        std::printf("%zu types in one patch, block %u: %.3f us/block\n", rig.modules.size(), block,
                    s / double(blocks) * 1e6);
        return 0;
    }
    Rig empty(block);
    const double sources = empty.run(blocks);
    std::vector<Cost> costs;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!wanted(row))
            continue;
        Rig rig(block);
        if (!rig.add(row))
            continue;
        costs.push_back({row.typeId, row.className, (rig.run(blocks) - sources) / double(blocks) * 1e6});
    }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.microsPerBlock > b.microsPerBlock; });
    std::printf("%zu types, block %u, %zu blocks each (sources' %.3f us/block taken off)\n", costs.size(), block,
                blocks, sources / double(blocks) * 1e6);
    for (size_t i = 0; i < std::min(top, costs.size()); ++i)
        std::printf("%9.3f us/block  %-44s %s\n", costs[i].microsPerBlock, costs[i].typeId.c_str(),
                    costs[i].className.c_str());
    return 0;
}
