// Workload W1: N sine voices (512-point cosine table, linear interpolation,
// 32-bit phase) each through a one-pole low-pass, all summed into one input
// by the engine's cable summing; 48 kHz. The patch ends in a module its
// driver runs, as a device's patch does: the walk sums its input, then the
// bench runs it. Each case runs the patch through the engine and the same
// arithmetic as a plain block loop with no graph (the limit), alternating,
// and prints the best times and their ratio. The engine's one-thread output
// must equal the limit's sample for sample. The grouped cases run the
// voices in 8 groups, on one thread and on the DSP workers in turns, each
// group through its own walk (the speed-up is also given over each side's
// first-quartile turn, what a quiet machine would show); the event case
// runs chains of MIDI and discrete modules through the walk and through the
// pull evaluation, alternating, and compares every event.
//
//   nodlet_w1 [--seconds S] [--repeats R] [--out FILE.wav] [--quick] [--only single|workers]
//                   [--helpers H] [--case N B] [--basic|--chain] [--frame] [--skew L] [--portable]
//                   [--normal-priority]
//
// --only runs one half: the one-thread cases (pin them to one core) or the
// worker cases (give them every core). --helpers sets the DSP workers
// (default: one fewer than the processors the bench may run on). --case runs only the one-thread
// schedule case of N voices and block B (for profiling); with --basic that
// case uses the project's Basic Filter as the low-pass, with --chain it is
// the chain of N Gain modules instead; with --frame the engine runs that
// case as a device does, through the instance's block frame (the graph
// lock's entry, the device manager's begin and end, the block runner), not
// through the walk alone. --skew L takes L lines of the module heap and L
// small blocks of the general heap before anything is built, so the
// patch's modules and blocks fall elsewhere. --portable keeps the modules'
// portable block loops where the settings would choose their AVX2 forms.
// The worker cases run their driver at real-time priority (SCHED_FIFO 70),
// as a device's callback runs, where the system allows it (the helpers copy
// it); --normal-priority keeps the normal policy.
// The main case (N 256, block 64) runs S seconds of audio (default 60) and
// writes the engine's output as a stereo float file (default w1.wav in the
// working folder); the other sizes run a sixth of that.
#include "W1Frame.h"
#include "W1Limit.h"
#include "W1Modules.h"
#include "../common/PlainLoopBuilds.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ThreadPolicy.h"
#include "files/backend/Sndfile.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/mixing/Gain.h"
#include "util/Log.h"
#include "util/ModuleHeap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

namespace tarvik::w1 {
namespace {

enum class Filter { OnePole, Basic };
// Pull: the end pulls the patch; Schedule: the walk runs it (its own
// driver); Frame: a device's path, the instance's block frame (W1Frame.h).
enum class Engine { Pull, Schedule, Frame };

void connect(Nodlet& producer, int out, Nodlet& listener, int in)
{
    listener.addInputConnection(&producer, Link{producer.getUID(), out, listener.getUID(), in});
    listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
}

// The workload as a patch of the engine.
struct Patch : BenchPatch {
    Patch(uint32_t voices, uint32_t block, Filter filter)
        : BenchPatch(block)
    {
        capture = std::make_unique<Capture>();
        capture->init(nullptr, &dsp);
        for (uint32_t i = 0; i < voices; ++i) {
            auto sine = std::make_unique<SineVoice>(voiceFrequency(i));
            sine->init(nullptr, &dsp);
            std::unique_ptr<Nodlet> low;
            if (filter == Filter::OnePole) {
                low = std::make_unique<OnePole>(voiceCorner(i));
                low->init(nullptr, &dsp);
            } else {
                low = std::make_unique<BasicFilter>();
                low->init(nullptr, &dsp);
                Parameter* type = low->getParameter(0);
                low->setParameterDouble(type, 1);   // one-pole low-pass
                low->fireParameterUpdate(type, true);
                auto corner = std::make_unique<ConstantSource>(static_cast<Sample>(voiceCorner(i)));
                corner->init(nullptr, &dsp);
                connect(*corner, 0, *low, 1);
                modules.push_back(std::move(corner));
            }
            connect(*sine, 0, *low, 0);
            connect(*low, 0, *capture, 0);
            modules.push_back(std::move(sine));
            modules.push_back(std::move(low));
        }
    }
};

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// limit: the plain loops built as the programs are; native: built for
// x86-64-v3 (0 where the machine cannot run them).
struct Result {
    double limit = 1e30;
    double native = 0;
    double engine = 1e30;
    bool identical = false;
};

// The limit and the engine run in turns of kTurn blocks and each side's
// turns are added up, so a slow spell of the machine (a busy neighbour on
// the host) weighs on both sides alike instead of on whichever ran then.
// makeLimit() and makePatch() give a fresh side of the case each repeat;
// the patch has all() and capture, and the engine runs it as `engine`
// says. The outputs are compared from sample `from` on.
template <class MakeLimit, class MakePatch>
Result runSides(uint32_t block, double audioSeconds, int repeats, Engine engine, MakeLimit makeLimit,
                MakePatch makePatch, std::vector<Sample>* output, size_t from = 0)
{
    constexpr uint64_t kTurn = 512;
    const uint64_t blocks = static_cast<uint64_t>(audioSeconds * kSampleRate / block);
    const bool native = bench::machineRunsNativeLoops();
    Result r;
    r.native = native ? 1e30 : 0;
    std::vector<Sample> limitOut, nativeOut, engineOut;
    const bool walk = engine == Engine::Schedule;
    std::unique_ptr<FrameDriver> frame;
    if (engine == Engine::Frame)
        frame = std::make_unique<FrameDriver>(block);
    for (int rep = 0; rep < repeats; ++rep) {
        auto limit = makeLimit();
        auto nativeLimit = makeLimit();
        limit.kept.reserve(blocks * block);
        if (native)
            nativeLimit.kept.reserve(blocks * block);
        auto patch = makePatch();
        patch.capture->reserve(blocks * block);
        BlockSchedule schedule;
        if (walk)
            schedule.build(patch.all());
        if (frame)
            frame->start(patch.all(), *patch.capture);
        double limitTime = 0, nativeTime = 0, engineTime = 0;
        uint64_t stamp = 0;
        for (uint64_t from = 0; from < blocks; from += kTurn) {
            const uint64_t to = std::min(blocks, from + kTurn);
            limitTime += seconds([&] { runLimitPortable(limit, to - from); });
            if (native)
                nativeTime += seconds([&] { runLimitNative(nativeLimit, to - from); });
            engineTime += seconds([&] {
                if (frame) {
                    for (uint64_t b = from; b < to; ++b)
                        frame->run();
                    return;
                }
                for (uint64_t b = from; b < to; ++b, stamp += block) {
                    if (walk)
                        schedule.run(stamp);
                    // The driver runs the end: on the walk's sum, or pulling.
                    patch.capture->evaluateForStamp(stamp);
                }
            });
        }
        r.limit = std::min(r.limit, limitTime);
        if (native)
            r.native = std::min(r.native, nativeTime);
        r.engine = std::min(r.engine, engineTime);
        limitOut = std::move(limit.kept);
        nativeOut = std::move(nativeLimit.kept);
        engineOut = patch.capture->kept();
        if (frame)
            frame->stop();
    }
    const auto tail = [from](const std::vector<Sample>& v) {
        return std::vector<Sample>(v.begin() + static_cast<std::ptrdiff_t>(std::min(from, v.size())), v.end());
    };
    r.identical = tail(limitOut) == tail(engineOut) && (!native || tail(nativeOut) == tail(engineOut));
    if (output)
        *output = std::move(engineOut);
    return r;
}

Result runCase(uint32_t voices, uint32_t block, Filter filter, Engine engine, double audioSeconds,
               int repeats, std::vector<Sample>* output)
{
    return runSides(
        block, audioSeconds, repeats, engine, [&] { return Limit(voices, block); },
        [&] { return Patch(voices, block, filter); }, output);
}

// One sine voice through a chain of the project's Gain modules at their
// default factor: what each module costs per block beyond its arithmetic.
// A new Gain fades in to its factor along its ramp, which the plain loops
// leave out: the outputs are compared after the ramp.
struct ChainPatch : BenchPatch {
    ChainPatch(uint32_t stages, uint32_t block)
        : BenchPatch(block)
    {
        capture = std::make_unique<Capture>();
        capture->init(nullptr, &dsp);
        auto sine = std::make_unique<SineVoice>(voiceFrequency(0));
        sine->init(nullptr, &dsp);
        Nodlet* last = sine.get();
        modules.push_back(std::move(sine));
        for (uint32_t s = 0; s < stages; ++s) {
            auto gain = std::make_unique<Gain>();
            gain->init(nullptr, &dsp);
            connect(*last, 0, *gain, Gain::Left);
            last = gain.get();
            modules.push_back(std::move(gain));
        }
        connect(*last, 0, *capture, 0);
    }
};

Result runChain(uint32_t stages, uint32_t block, double audioSeconds, int repeats, Engine engine = Engine::Schedule)
{
    return runSides(
        block, audioSeconds, repeats, engine, [&] { return ChainLimit(stages, block); },
        [&] { return ChainPatch(stages, block); }, nullptr, ParameterRamp::lengthFor(kSampleRate));
}

bool writeStereoFloat(const std::string& path, const std::vector<Sample>& mono, double peak)
{
    Sndfile* sf = Sndfile::instance();
    if (!sf->isLoaded() && !sf->attach())
        return false;
    SF_INFO info{};
    info.samplerate = static_cast<int>(kSampleRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf->sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Scaled to a peak of one half so the file plays at a sane level.
    const double gain = peak > 0 ? 0.5 / peak : 1.0;
    std::vector<float> frames(mono.size() * 2);
    for (size_t k = 0; k < mono.size(); ++k)
        frames[2 * k] = frames[2 * k + 1] = static_cast<float>(mono[k] * gain);
    const sf_count_t written = sf->sf_writef_float(file, frames.data(), static_cast<sf_count_t>(mono.size()));
    return sf->sf_close(file) == 0 && written == static_cast<sf_count_t>(mono.size());
}

// The voices split into groups (each its sines and low-passes summed into
// the group's output), the groups summed into the capture. With helpers
// the groups are worker-owned and run on the block barrier; without, the
// same patch runs on the driver alone.
struct GroupedPatch {
    GroupedPatch(NodletInstance& instance, uint32_t voices, uint32_t groups, bool emptyGroups)
    {
        DSPInfo* dsp = instance.getDSPInfo();
        capture = std::make_unique<Capture>();
        capture->init(&instance, dsp);
        for (uint32_t g = 0; g < groups; ++g) {
            auto group = std::make_unique<NodletGroup>(nullptr);
            group->init(&instance, dsp);
            group->setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
            for (uint32_t i = g; i < voices && !emptyGroups; i += groups) {
                auto* sine = new SineVoice(voiceFrequency(i));
                sine->init(&instance, dsp);
                group->addNodlet(sine);
                auto* low = new OnePole(voiceCorner(i));
                low->init(&instance, dsp);
                group->addNodlet(low);
                group->linkNodlets(Link{sine->getUID(), 0, low->getUID(), 0}, true);
                group->linkNodlets(Link{low->getUID(), 0, group->getUID(), 0}, true);
            }
            connect(*group, 0, *capture, 0);
            this->groups.push_back(std::move(group));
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

    std::vector<std::unique_ptr<NodletGroup>> groups;
    std::unique_ptr<Capture> capture;
};

struct WorkersResult {
    double oneThread = 1e30;
    double workers = 1e30;
    // The sides' turn times at the first quartile: on a shared machine the
    // turns no neighbour slowed down.
    double quietOneThread = 1e30;
    double quietWorkers = 1e30;
    bool identical = false;
    uint64_t overloads = 0;
};

double firstQuartile(std::vector<double> turns)
{
    if (turns.empty())
        return 0;
    std::sort(turns.begin(), turns.end());
    return turns[turns.size() / 4];
}

// The one-thread and the worker side run in turns of kTurn blocks, as the
// plain-loop cases do, so a slow spell of the machine weighs on both sides.
WorkersResult runWorkers(NodletInstance& instance, uint32_t voices, uint32_t groups, int helpers,
                         double audioSeconds, int repeats, bool emptyGroups)
{
    // Between its turns the helpers fall asleep, and a turn's first block
    // wakes them through the futex, which a device's steady period does not
    // ask for (its helpers wake on a timer just before each block): long
    // turns keep that wake a small share of the worker side.
    constexpr uint64_t kTurn = 1024;
    const uint32_t block = instance.getDSPInfo()->bufferSize;
    const uint64_t blocks = static_cast<uint64_t>(audioSeconds * kSampleRate / block);
    WorkersResult r;
    std::vector<Sample> single, parallel;
    for (int rep = 0; rep < repeats; ++rep) {
        GroupedPatch onePatch(instance, voices, groups, emptyGroups);
        GroupedPatch workerPatch(instance, voices, groups, emptyGroups);
        onePatch.capture->reserve(blocks * block);
        workerPatch.capture->reserve(blocks * block);
        BlockRunner oneRunner(0);
        BlockRunner workerRunner(helpers);
        // As a device's first callback does: the helpers run at the
        // driver's priority.
        DSPWorkerThreadPool::instance()->copyAudioThreadPolicy();
        oneRunner.publish(onePatch.all(false));
        workerRunner.publish(workerPatch.all(true));
        double oneTime = 0, workerTime = 0;
        std::vector<double> oneTurns, workerTurns;
        for (uint64_t from = 0; from < blocks; from += kTurn) {
            const uint64_t to = std::min(blocks, from + kTurn);
            for (bool onWorkers : {false, true}) {
                BlockRunner& runner = onWorkers ? workerRunner : oneRunner;
                Capture& capture = *(onWorkers ? workerPatch : onePatch).capture;
                const double t = seconds([&] {
                    for (uint64_t b = from; b < to; ++b) {
                        runner.runBlock(b * block);
                        capture.evaluateForStamp(b * block);
                    }
                });
                (onWorkers ? workerTime : oneTime) += t;
                (onWorkers ? workerTurns : oneTurns).push_back(t);
            }
        }
        r.oneThread = std::min(r.oneThread, oneTime);
        r.workers = std::min(r.workers, workerTime);
        r.quietOneThread = std::min(r.quietOneThread, firstQuartile(oneTurns));
        r.quietWorkers = std::min(r.quietWorkers, firstQuartile(workerTurns));
        r.overloads += workerRunner.overloads();
        single = onePatch.capture->kept();
        parallel = workerPatch.capture->kept();
        workerPatch.all(false);
    }
    r.identical = single == parallel;
    return r;
}

// N chains of MIDI and discrete modules (notes, transposed, as values,
// scaled) merged into one end, twice: walked, and pulled.
struct EventPatch {
    EventPatch(uint32_t chains, uint32_t block, uint64_t blocks)
        : dsp(static_cast<int32_t>(kSampleRate), static_cast<int32_t>(block), 512, 2, 0, 0)
    {
        end = std::make_unique<EventCapture>();
        end->init(nullptr, &dsp);
        end->reserve(blocks * chains * 8);
        for (uint32_t c = 0; c < chains; ++c) {
            std::unique_ptr<Nodlet> chain[] = {std::make_unique<NoteSource>(c), std::make_unique<Transpose>(int(c % 5)),
                                               std::make_unique<NoteValue>(), std::make_unique<ValueScale>(0.5 + c)};
            for (auto& m : chain)
                m->init(nullptr, &dsp);
            connect(*chain[0], 0, *chain[1], 0);
            connect(*chain[1], 0, *chain[2], 0);
            connect(*chain[1], 0, *end, 0);      // the MIDI pin comes first
            connect(*chain[2], 0, *chain[3], 0);
            connect(*chain[3], 0, *end, 1);
            for (auto& m : chain)
                modules.push_back(std::move(m));
        }
    }
    std::vector<Nodlet*> all()
    {
        std::vector<Nodlet*> out;
        for (auto& m : modules)
            out.push_back(m.get());
        out.push_back(end.get());
        return out;
    }

    DSPInfo dsp;
    std::vector<std::unique_ptr<Nodlet>> modules;
    std::unique_ptr<EventCapture> end;
};

struct EventResult {
    double walked = 1e30;
    double pulled = 1e30;
    size_t events = 0;
    bool identical = false;
};

EventResult runEvents(uint32_t chains, uint32_t block, double audioSeconds, int repeats)
{
    constexpr uint64_t kTurn = 512;
    const uint64_t blocks = static_cast<uint64_t>(audioSeconds * kSampleRate / block);
    EventResult r;
    for (int rep = 0; rep < repeats; ++rep) {
        EventPatch walked(chains, block, blocks), pulled(chains, block, blocks);
        BlockSchedule schedule;
        schedule.build(walked.all());
        double walkTime = 0, pullTime = 0;
        for (uint64_t from = 0; from < blocks; from += kTurn) {
            const uint64_t to = std::min(blocks, from + kTurn);
            walkTime += seconds([&] {
                for (uint64_t b = from; b < to; ++b) {
                    schedule.run(b * block);
                    walked.end->evaluateForStamp(b * block);
                }
            });
            pullTime += seconds([&] {
                for (uint64_t b = from; b < to; ++b)
                    pulled.end->evaluateForStamp(b * block);
            });
        }
        r.walked = std::min(r.walked, walkTime);
        r.pulled = std::min(r.pulled, pullTime);
        r.events = walked.end->kept().size();
        r.identical = walked.end->kept() == pulled.end->kept();
    }
    return r;
}

void print(const char* what, uint32_t voices, uint32_t block, double audio, const Result& r)
{
    std::printf("%-22s N=%-5u block=%-4u audio=%5.1fs  limit %9.4f s  engine %9.4f s  ratio %5.3fx", what,
                voices, block, audio, r.limit, r.engine, r.engine / r.limit);
    if (r.native > 0)
        std::printf("  limit x86-64-v3 %9.4f s  ratio %5.3fx", r.native, r.engine / r.native);
    std::printf("  %s\n", r.identical ? "identical" : "differs");
    std::fflush(stdout);
}

} // namespace
} // namespace tarvik::w1

int main(int argc, char** argv)
{
    using namespace tarvik;
    using namespace tarvik::w1;
    double audio = 60.0;
    int repeats = 3;
    std::string out = "w1.wav";
    std::string only;
    // As the application counts its workers: from the processors this
    // process may run on (taskset confines it), not every one online.
    int helpers = std::max(1, static_cast<int>(DSPWorkerThreadPool::workerCountForProcessors(processorCount())));
    uint32_t caseVoices = 0, caseBlock = 0;
    bool caseBasic = false, caseChain = false;
    Engine caseEngine = Engine::Schedule;
    size_t skewLines = 0;
    bool realTimeDriver = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            audio = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--helpers" && i + 1 < argc)
            helpers = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--case" && i + 2 < argc) {
            caseVoices = static_cast<uint32_t>(std::clamp(std::atoi(argv[i + 1]), 1, 65536));
            caseBlock = static_cast<uint32_t>(std::clamp(std::atoi(argv[i + 2]), 1, 8192));
            i += 2;
        } else if (a == "--basic")
            caseBasic = true;
        else if (a == "--chain")
            caseChain = true;
        else if (a == "--frame")
            caseEngine = Engine::Frame;
        else if (a == "--skew" && i + 1 < argc)
            skewLines = static_cast<size_t>(std::clamp(std::atoi(argv[++i]), 0, 4096));
        else if (a == "--portable")
            portableForms = true;
        else if (a == "--normal-priority")
            realTimeDriver = false;
        else if (a == "--quick")
            audio = 6.0, repeats = 1;
        else {
            std::fprintf(stderr, "usage: nodlet_w1 [--seconds S] [--repeats R] [--out FILE.wav] [--quick] [--only single|workers] [--helpers H] [--case N B] [--basic|--chain] [--frame] [--skew L] [--portable] [--normal-priority]\n");
            return 2;
        }
    }
    Log::setSink([](Log::Level, const std::string&) {});
    // Moves where the patch's modules and blocks fall, line by line: a
    // case whose figure moves with it is placed, not slower or faster.
    std::vector<void*> skew;
    for (size_t k = 0; k < skewLines; ++k) {
        skew.push_back(moduleheap::allocate(64));
        skew.push_back(std::malloc(48));
    }
    ProcessorFeatures::set(ProcessorFeatures::detect());

    if (caseVoices && caseChain) {
        print(caseEngine == Engine::Frame ? "chain of Gains, frame" : "chain of Gains", caseVoices, caseBlock, audio,
              runChain(caseVoices, caseBlock, audio, repeats, caseEngine));
        return 0;
    }
    if (caseVoices) {
        const char* what = caseEngine == Engine::Frame ? (caseBasic ? "frame, Basic Filter" : "frame, one-pole")
                                                       : (caseBasic ? "schedule, Basic Filter" : "schedule, one-pole");
        print(what, caseVoices, caseBlock, audio,
              runCase(caseVoices, caseBlock, caseBasic ? Filter::Basic : Filter::OnePole, caseEngine, audio,
                      repeats, nullptr));
        return 0;
    }
    const double side = audio / 6;
    if (only != "workers") {
    std::vector<Sample> output;
    Result main = runCase(256, 64, Filter::OnePole, Engine::Schedule, audio, repeats, &output);
    print("schedule, one-pole", 256, 64, audio, main);
    double peak = 0;
    for (Sample s : output)
        peak = std::max(peak, std::abs(static_cast<double>(s)));
    if (!writeStereoFloat(out, output, peak))
        std::fprintf(stderr, "could not write %s\n", out.c_str());
    output = {};

    print("pull, one-pole", 256, 64, side, runCase(256, 64, Filter::OnePole, Engine::Pull, side, repeats, nullptr));
    for (uint32_t voices : {16u, 1024u})
        print("schedule, one-pole", voices, 64, side,
              runCase(voices, 64, Filter::OnePole, Engine::Schedule, side, repeats, nullptr));
    for (uint32_t block : {16u, 256u})
        print("schedule, one-pole", 256, block, side,
              runCase(256, block, Filter::OnePole, Engine::Schedule, side, repeats, nullptr));
    print("schedule, Basic Filter", 256, 64, side,
          runCase(256, 64, Filter::Basic, Engine::Schedule, side, repeats, nullptr));
    print("pull, Basic Filter", 256, 64, side, runCase(256, 64, Filter::Basic, Engine::Pull, side, repeats, nullptr));
    for (uint32_t stages : {500u, 5000u})
        for (uint32_t block : {64u, 256u})
            print("chain of Gains", stages, block, side / 4, runChain(stages, block, side / 4, repeats));
    const EventResult events = runEvents(256, 64, side, repeats);
    std::printf("events, 256 chains      block=64   audio=%5.1fs  pull %8.3f s  walk %8.3f s  ratio %5.3fx  %zu values %s\n",
                side, events.pulled, events.walked, events.walked / events.pulled, events.events,
                events.identical ? "identical" : "differs");
    std::fflush(stdout);
    }
    if (only == "single")
        return 0;

    // Groups on the block barrier: one helper fewer than the processors.
    HostGUITimer::instance();
    NodletInstance instance;
    instance.init(static_cast<int>(kSampleRate), 64, "", false);
    instance.getDSPInfo()->offline = 1;   // a busy machine must not turn blocks silent
    applyPortableForms(*instance.getDSPInfo());
    ThreadPolicy before;
    const bool readBefore = ThreadPolicy::readCallingThread(before);
    ThreadPolicy driver;
    driver.policy = SCHED_FIFO;
    driver.priority = 70;
    const bool realTime = realTimeDriver && ThreadPolicy::applyToCallingThread(driver);
    std::printf("worker cases: driver at %s\n",
                realTime ? "SCHED_FIFO 70" : realTimeDriver ? "normal priority (real-time refused)" : "normal priority");
    WorkersResult w = runWorkers(instance, 256, 8, helpers, side, repeats, false);
    std::printf("8 groups, N=256 block=64 audio=%5.1fs  one thread %8.3f s  %d helpers %8.3f s  speed-up %5.2fx  %s"
                "  overloads %llu  (quiet turns: %5.2fx)\n",
                side, w.oneThread, helpers, w.workers, w.oneThread / w.workers,
                w.identical ? "identical" : "differs", static_cast<unsigned long long>(w.overloads),
                w.quietOneThread / w.quietWorkers);
    const double handOffSeconds = std::min(audio, 10.0);
    WorkersResult e = runWorkers(instance, 0, 8, helpers, handOffSeconds, repeats, true);
    const double blocks = handOffSeconds * kSampleRate / 64;
    std::printf("8 empty groups, block=64: one thread %.3f us/block, %d helpers %.3f us/block\n",
                e.oneThread / blocks * 1e6, helpers, e.workers / blocks * 1e6);
    if (realTime && readBefore)
        ThreadPolicy::applyToCallingThread(before);
    return 0;
}
