// Workload W2: 64 monophonic MIDI voices at 48 kHz. Per voice a Step
// Sequencer at 180 BPM (a 16th note every 4000 samples, held half a step)
// -> Note Transposer +12 -> Note Filter (Range) 48..90 -> Note Extractor
// (no glide) -> Attack Release (linear, 240 / 1440 samples from two shared
// Constants) -> Oscillator (Sine) at the envelope's level, all summed into
// the input of a module its driver runs, as a device's patch is. Each case
// runs the patch through the engine (the sync sources' block routine, then
// the walk, then the end, as the device manager does) and the same
// arithmetic as plain loops with no graph, alternating in turns, and prints
// the median and best of the rounds and their ratio; the two outputs must
// be equal bit for bit. The worker case runs the voices in 8 groups of 8 on
// one thread and on the DSP workers in turns; there the sequencers' block
// routine goes through the block runner's source pass, as a device's does,
// which leaves each group's sequencers to the group's work on the workers.
//
//   nodlet_w2 [--seconds S] [--repeats R] [--only single|workers] [--helpers H]
//             [--case B] [--voices N] [--portable] [--normal-priority]
//
// The main case (block 64) runs S seconds of audio (default 60), blocks 16,
// 256 and 1024 a sixth of that. --case runs only block B (for profiling);
// --voices runs the one-thread cases with N voices (1 to 1024) instead of 64,
// and every case line ends with the time per voice-sample of each side;
// --portable keeps the modules' portable block loops where the settings
// would choose their AVX2 forms.
#include "W2Limit.h"
#include "../common/PlainLoopBuilds.h"
#include "../w1/W1Modules.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ThreadPolicy.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/generators/ToneGenerator.h"
#include "modules/math/Constant.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/transposers/NoteTransposers.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "util/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

namespace tarvik::w2 {
namespace {

using w1::BenchPatch;
using w1::Capture;

void connect(Nodlet& producer, int out, Nodlet& listener, int in)
{
    listener.addInputConnection(&producer, Link{producer.getUID(), out, listener.getUID(), in});
    listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
}

void set(Nodlet& m, int id, double value)
{
    Parameter* p = m.getParameter(id);
    m.setParameterDouble(p, value);
    m.fireParameterUpdate(p, true);
}

// The modules of one voice, made and set; the caller joins them.
struct VoiceModules {
    MIDIStepSequencer* sequencer;
    Nodlet* transposer;
    Nodlet* filter;
    Nodlet* extractor;
    Nodlet* envelope;
    Nodlet* oscillator;
};

template <class T>
T* made(NodletContext* context, DSPInfo* dsp, std::vector<Nodlet*>& into)
{
    T* m = new T();
    m->init(context, dsp);
    into.push_back(m);
    return m;
}

VoiceModules makeVoice(uint32_t v, NodletContext* context, DSPInfo* dsp, std::vector<Nodlet*>& into)
{
    VoiceModules m{};
    m.sequencer = made<MIDIStepSequencer>(context, dsp, into);
    set(*m.sequencer, MIDIStepSequencer::ParamBPM, kBPM);
    StepSequenceBank& bank = m.sequencer->bank();
    bank.seqsPlaying.fill(PlayListEvent::kNoSequence);
    bank.seqsPlaying[0] = 0;
    for (uint32_t j = 0; j < 16; ++j)
        bank.setCell(0, int32_t(2 * j), voiceNote(v, j), int8_t(voiceVelocity(v, j)));
    m.sequencer->requestPlay(true);
    m.transposer = made<MIDITranspose>(context, dsp, into);
    set(*m.transposer, MIDITranspose::NoteTranspose, kTranspose);
    m.filter = made<MIDINoteFilterRange>(context, dsp, into);
    set(*m.filter, MIDINoteFilterRange::MinNote, kLowest);
    set(*m.filter, MIDINoteFilterRange::MaxNote, kHighest);
    m.extractor = made<NodletMIDIToFreqAmp>(context, dsp, into);
    set(*m.extractor, NodletMIDIToFreqAmp::GlideTime, 0);
    m.envelope = made<NodletAR>(context, dsp, into);
    m.oscillator = made<ToneGenerator>(context, dsp, into);
    return m;
}

// The two shared times.
std::pair<Nodlet*, Nodlet*> makeTimes(NodletContext* context, DSPInfo* dsp, std::vector<Nodlet*>& into)
{
    Nodlet* attack = made<Constant>(context, dsp, into);
    set(*attack, Constant::Value, kAttack);
    Nodlet* release = made<Constant>(context, dsp, into);
    set(*release, Constant::Value, kRelease);
    return {attack, release};
}

// The workload as one patch of the engine.
struct Patch : BenchPatch {
    Patch(uint32_t block, uint32_t voiceCount)
        : BenchPatch(block)
    {
        capture = std::make_unique<Capture>();
        capture->init(nullptr, &dsp);
        std::vector<Nodlet*> made;
        const auto [attack, release] = makeTimes(nullptr, &dsp, made);
        for (uint32_t v = 0; v < voiceCount; ++v) {
            const VoiceModules m = makeVoice(v, nullptr, &dsp, made);
            sequencers.push_back(m.sequencer);
            connect(*m.sequencer, 0, *m.transposer, 0);
            connect(*m.transposer, 0, *m.filter, 0);
            connect(*m.filter, 0, *m.extractor, 0);
            connect(*attack, 0, *m.envelope, NodletAR::AttackTime);
            connect(*release, 0, *m.envelope, NodletAR::ReleaseTime);
            connect(*m.extractor, NodletMIDIToFreqAmp::Gate, *m.envelope, NodletAR::GateIn);
            connect(*m.extractor, NodletMIDIToFreqAmp::Frequency, *m.oscillator, ToneGenerator::Frequency);
            connect(*m.envelope, NodletAR::Level, *m.oscillator, ToneGenerator::Amplitude);
            connect(*m.oscillator, 0, *capture, 0);
        }
        for (Nodlet* m : made)
            modules.emplace_back(m);
    }
    // The device manager's block start: each sync source's routine.
    void beginBlock()
    {
        for (MIDIStepSequencer* s : sequencers)
            s->connectListeners();
    }

    std::vector<MIDIStepSequencer*> sequencers;
};

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}

// limit: the plain loops built as the programs are; native: built for
// x86-64-v3 (empty where the machine cannot run them).
struct Result {
    std::vector<double> limit, native, engine;
    bool identical = true;
    bool nativeIdentical = true;
    size_t firstDifference = 0;
    double peak = 0;
};

// The limit and the engine run in turns of kTurn blocks and each side's
// turns are added up, so a slow spell of the machine weighs on both sides.
Result runCase(uint32_t block, double audioSeconds, int repeats, uint32_t voiceCount)
{
    constexpr uint64_t kTurn = 256;
    const uint64_t blocks = static_cast<uint64_t>(audioSeconds * kSampleRate / block);
    const bool native = bench::machineRunsNativeLoops();
    Result r;
    for (int rep = 0; rep < repeats; ++rep) {
        Limit limit(block, voiceCount), nativeLimit(block, voiceCount);
        limit.kept.reserve(blocks * block);
        if (native)
            nativeLimit.kept.reserve(blocks * block);
        Patch patch(block, voiceCount);
        patch.capture->reserve(blocks * block);
        BlockSchedule schedule;
        schedule.build(patch.all());
        double limitTime = 0, nativeTime = 0, engineTime = 0;
        uint64_t stamp = 0;
        for (uint64_t from = 0; from < blocks; from += kTurn) {
            const uint64_t to = std::min(blocks, from + kTurn);
            limitTime += seconds([&] { runLimitPortable(limit, to - from); });
            if (native)
                nativeTime += seconds([&] { runLimitNative(nativeLimit, to - from); });
            engineTime += seconds([&] {
                for (uint64_t b = from; b < to; ++b, stamp += block) {
                    patch.beginBlock();
                    schedule.run(stamp);
                    patch.capture->evaluateForStamp(stamp);
                }
            });
        }
        r.limit.push_back(limitTime);
        if (native)
            r.native.push_back(nativeTime);
        r.engine.push_back(engineTime);
        if (native && !sameBits(limit.kept, nativeLimit.kept))
            r.nativeIdentical = false;
        for (Sample x : limit.kept)
            r.peak = std::max(r.peak, std::abs(double(x)));
        if (!sameBits(limit.kept, patch.capture->kept())) {
            r.identical = false;
            const auto& a = limit.kept;
            const auto& b = patch.capture->kept();
            size_t k = 0;
            while (k < std::min(a.size(), b.size()) && std::memcmp(&a[k], &b[k], sizeof(Sample)) == 0)
                ++k;
            r.firstDifference = k;
        }
    }
    return r;
}

// The voices in 8 groups of 8 (each with its own two times), the groups
// summed into the capture. With helpers the groups are worker-owned.
struct GroupedPatch {
    GroupedPatch(NodletInstance& instance, uint32_t groupCount)
    {
        DSPInfo* dsp = instance.getDSPInfo();
        capture = std::make_unique<Capture>();
        capture->init(&instance, dsp);
        for (uint32_t g = 0; g < groupCount; ++g) {
            auto group = std::make_unique<NodletGroup>(nullptr);
            group->init(&instance, dsp);
            group->setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
            std::vector<Nodlet*> made;
            const auto [attack, release] = makeTimes(&instance, dsp, made);
            std::vector<VoiceModules> voices;
            for (uint32_t v = g; v < kVoices; v += groupCount)
                voices.push_back(makeVoice(v, &instance, dsp, made));
            for (Nodlet* x : made)
                group->addNodlet(x);
            const auto link = [&](Nodlet* a, int out, Nodlet* b, int in) {
                group->linkNodlets(Link{a->getUID(), out, b->getUID(), in}, true);
            };
            for (const VoiceModules& m : voices) {
                sequencers.push_back(m.sequencer);
                link(m.sequencer, 0, m.transposer, 0);
                link(m.transposer, 0, m.filter, 0);
                link(m.filter, 0, m.extractor, 0);
                link(attack, 0, m.envelope, NodletAR::AttackTime);
                link(release, 0, m.envelope, NodletAR::ReleaseTime);
                link(m.extractor, NodletMIDIToFreqAmp::Gate, m.envelope, NodletAR::GateIn);
                link(m.extractor, NodletMIDIToFreqAmp::Frequency, m.oscillator, ToneGenerator::Frequency);
                link(m.envelope, NodletAR::Level, m.oscillator, ToneGenerator::Amplitude);
                link(m.oscillator, 0, group.get(), 0);
            }
            connect(*group, 0, *capture, 0);
            groups.push_back(std::move(group));
        }
    }
    std::vector<Nodlet*> all(bool onWorkers)
    {
        std::vector<Nodlet*> out;
        for (auto& g : groups) {
            g->setThreaded(onWorkers);
            publishGroupWalks(*g);
            out.push_back(g.get());
        }
        out.push_back(capture.get());
        return out;
    }
    // The device manager's block start through the runner: on workers each
    // group's sequencers run in the group's work.
    void beginBlock(BlockRunner& runner, uint64_t stamp) { runner.connectSources(sequencers, stamp); }

    std::vector<std::unique_ptr<NodletGroup>> groups;
    std::vector<SyncSource*> sequencers;
    std::unique_ptr<Capture> capture;
};

struct WorkersResult {
    std::vector<double> oneThread, workers;
    bool identical = true;
    uint64_t overloads = 0;
    uint32_t inGroupWork = 0;  // sequencers run in their group's work
};

WorkersResult runWorkers(NodletInstance& instance, int helpers, double audioSeconds, int repeats)
{
    constexpr uint64_t kTurn = 1024;
    const uint32_t block = instance.getDSPInfo()->bufferSize;
    const uint64_t blocks = static_cast<uint64_t>(audioSeconds * kSampleRate / block);
    WorkersResult r;
    for (int rep = 0; rep < repeats; ++rep) {
        GroupedPatch onePatch(instance, 8), workerPatch(instance, 8);
        onePatch.capture->reserve(blocks * block);
        workerPatch.capture->reserve(blocks * block);
        BlockRunner oneRunner(0);
        BlockRunner workerRunner(helpers);
        DSPWorkerThreadPool::instance()->copyAudioThreadPolicy();
        oneRunner.publish(onePatch.all(false));
        workerRunner.publish(workerPatch.all(true));
        double oneTime = 0, workerTime = 0;
        for (uint64_t from = 0; from < blocks; from += kTurn) {
            const uint64_t to = std::min(blocks, from + kTurn);
            for (bool onWorkers : {false, true}) {
                BlockRunner& runner = onWorkers ? workerRunner : oneRunner;
                GroupedPatch& patch = onWorkers ? workerPatch : onePatch;
                (onWorkers ? workerTime : oneTime) += seconds([&] {
                    for (uint64_t b = from; b < to; ++b) {
                        patch.beginBlock(runner, b * block);
                        runner.runBlock(b * block);
                        patch.capture->evaluateForStamp(b * block);
                    }
                });
            }
        }
        r.oneThread.push_back(oneTime);
        r.workers.push_back(workerTime);
        r.overloads += workerRunner.overloads();
        if (const BlockSchedule* schedule = workerRunner.current()) {
            r.inGroupWork = 0;
            for (uint32_t i = 0; i < schedule->workerItemCount(); ++i)
                r.inGroupWork += static_cast<uint32_t>(schedule->itemSources(i).size());
        }
        r.identical = r.identical && sameBits(onePatch.capture->kept(), workerPatch.capture->kept());
        workerPatch.all(false);
    }
    return r;
}

// ns per voice-sample: a side's time over voices times samples.
double perVoiceSample(double seconds, uint32_t voiceCount, double audio)
{
    return seconds * 1e9 / (voiceCount * audio * kSampleRate);
}

void print(uint32_t block, double audio, const Result& r, uint32_t voiceCount)
{
    const double limit = median(r.limit), engine = median(r.engine);
    const double bestLimit = *std::min_element(r.limit.begin(), r.limit.end());
    const double bestEngine = *std::min_element(r.engine.begin(), r.engine.end());
    std::printf("MIDI voices N=%-3u block=%-5u audio=%5.1fs  limit %7.3f s  engine %7.3f s  ratio %5.3fx"
                "  (best %5.3fx)  peak %.2f  %s",
                voiceCount, block, audio, limit, engine, engine / limit, bestEngine / bestLimit, r.peak,
                r.identical ? "identical" : "differs");
    if (!r.identical)
        std::printf(" from sample %zu", r.firstDifference);
    if (!r.native.empty()) {
        const double native = median(r.native);
        const double bestNative = *std::min_element(r.native.begin(), r.native.end());
        std::printf("  limit x86-64-v3 %7.3f s  ratio %5.3fx  (best %5.3fx)  %s", native, engine / native,
                    bestEngine / bestNative, r.nativeIdentical ? "identical" : "differs");
    }
    std::printf("  ns/voice-sample engine %.2f limit %.2f", perVoiceSample(engine, voiceCount, audio),
                perVoiceSample(limit, voiceCount, audio));
    if (!r.native.empty())
        std::printf(" limit x86-64-v3 %.2f", perVoiceSample(median(r.native), voiceCount, audio));
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace
} // namespace tarvik::w2

int main(int argc, char** argv)
{
    using namespace tarvik;
    using namespace tarvik::w2;
    double audio = 60.0;
    int repeats = 5;
    std::string only;
    int helpers = std::max(1, static_cast<int>(DSPWorkerThreadPool::workerCountForProcessors(processorCount())));
    uint32_t caseBlock = 0;
    uint32_t voiceCount = kVoices;
    bool realTimeDriver = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            audio = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (a == "--helpers" && i + 1 < argc)
            helpers = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--case" && i + 1 < argc)
            caseBlock = static_cast<uint32_t>(std::clamp(std::atoi(argv[++i]), 1, 8192));
        else if (a == "--voices" && i + 1 < argc)
            voiceCount = static_cast<uint32_t>(std::clamp(std::atoi(argv[++i]), 1, int(kMaxVoices)));
        else if (a == "--portable")
            w1::portableForms = true;
        else if (a == "--normal-priority")
            realTimeDriver = false;
        else {
            std::fprintf(stderr, "usage: nodlet_w2 [--seconds S] [--repeats R] [--only single|workers] [--helpers H]"
                                 " [--case B] [--voices N] [--portable] [--normal-priority]\n");
            return 2;
        }
    }
    Log::setSink([](Log::Level, const std::string&) {});
    ProcessorFeatures::set(ProcessorFeatures::detect());
    SharedTables::fill();

    if (caseBlock) {
        print(caseBlock, audio, runCase(caseBlock, audio, repeats, voiceCount), voiceCount);
        return 0;
    }
    const double side = audio / 6;
    if (only != "workers") {
        print(64, audio, runCase(64, audio, repeats, voiceCount), voiceCount);
        for (uint32_t block : {16u, 256u, 1024u})
            print(block, side, runCase(block, side, repeats, voiceCount), voiceCount);
    }
    if (only == "single")
        return 0;

    HostGUITimer::instance();
    NodletInstance instance;
    instance.init(static_cast<int>(kSampleRate), 64, "", false);
    instance.getDSPInfo()->offline = 1;
    w1::applyPortableForms(*instance.getDSPInfo());
    ThreadPolicy before;
    const bool readBefore = ThreadPolicy::readCallingThread(before);
    ThreadPolicy driver;
    driver.policy = SCHED_FIFO;
    driver.priority = 70;
    const bool realTime = realTimeDriver && ThreadPolicy::applyToCallingThread(driver);
    std::printf("worker case: driver at %s\n", realTime ? "SCHED_FIFO 70" : "normal priority");
    const WorkersResult w = runWorkers(instance, helpers, side, repeats);
    std::printf("8 groups of 8 MIDI voices, block=64 audio=%5.1fs  one thread %7.3f s  %d helpers %7.3f s"
                "  speed-up %5.2fx  %s  overloads %llu  sequencers in their groups' work %u\n",
                side, median(w.oneThread), helpers, median(w.workers), median(w.oneThread) / median(w.workers),
                w.identical ? "identical" : "differs", static_cast<unsigned long long>(w.overloads), w.inGroupWork);
    if (realTime && readBefore)
        ThreadPolicy::applyToCallingThread(before);
    return 0;
}
