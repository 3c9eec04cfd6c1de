// Renders a patch offline through the engine and the offline timer, writes
// the result as a WAV file through the audio-file layer and prints the
// real-time factor (seconds of audio per second of wall time).
//
// Until patches can be loaded the patch is built in code: N voices of a
// table oscillator (110 + 3.7 i Hz) into a one-pole low-pass (2000 + 10 i Hz),
// all summed by cable into one sink; with --groups G the voices are split
// into G groups, each evaluated by a DSP worker.
//
//     nodlet_render [--voices 256] [--groups 0] [--block 64] [--rate 48000]
//                   [--seconds 10] [--out render.wav]
#include "RenderVoices.h"

#include "devices/manager/DeviceManager.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ThreadPolicy.h"
#include "files/backend/RUVOFactory.h"
#include "files/backend/Sndfile.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/groups/NodletGroup.h"
#include "platform/hosttime/PHostTime.h"
#include "support/PatchHost.h"
#include "util/Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace tarvik;

namespace {

struct Options {
    int voices = 256;
    int groups = 0;
    int block = 64;
    int rate = 48000;
    double seconds = 10.0;
    std::string out = "render.wav";
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        if (a == "--voices")
            o.voices = std::atoi(v);
        else if (a == "--groups")
            o.groups = std::atoi(v);
        else if (a == "--block")
            o.block = std::atoi(v);
        else if (a == "--rate")
            o.rate = std::atoi(v);
        else if (a == "--seconds")
            o.seconds = std::atof(v);
        else if (a == "--out")
            o.out = v;
        else
            return false;
    }
    return o.voices > 0 && o.groups >= 0 && o.seconds > 0.0;
}

// Adds one voice (oscillator -> low-pass) to a group, its low-pass cabled
// to the listener's input 0 (the group's own UID for its output pin).
void addVoice(test::PatchHost& host, NodletGroup& group, int i, const std::string& listenerUID)
{
    auto* osc = new bench::TableOscillator(110.0 + 3.7 * i);
    auto* lp = new bench::OnePoleLowPass(2000.0 + 10.0 * i);
    for (Nodlet* m : {static_cast<Nodlet*>(osc), static_cast<Nodlet*>(lp)}) {
        m->setContext(&host.instance());
        m->init(&host.instance(), host.instance().getDSPInfo());
        group.addNodlet(m);
    }
    group.linkNodlets(Link{osc->getUID(), 0, lp->getUID(), 0}, true);
    group.linkNodlets(Link{lp->getUID(), 0, listenerUID, 0}, true);
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: nodlet_render [--voices N] [--groups G] [--block B] [--rate R] "
                             "[--seconds S] [--out file.wav]\n");
        return 2;
    }
    Log::setSink([](Log::Level, const std::string&) {}, true);
    ProcessorFeatures::set(ProcessorFeatures::detect());
    RUVO::Factory* files = RUVO::Factory::instance();
    if (!files->attachSndfile(Sndfile::kSystemLibrary)) {
        std::fprintf(stderr, "no libsndfile: cannot write %s\n", o.out.c_str());
        return 1;
    }
    int workers = 0;
    if (o.groups > 0) {
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        pool->createWorkers(DSPWorkerThreadPool::workerCountForProcessors(processorCount()));
        workers = pool->workerCount();
    }

    const size_t frames = size_t(o.seconds * o.rate);
    double realTimeFactor = 0.0;
    {
        test::PatchHost host(o.rate, o.block);
        NodletInstance& instance = host.instance();
        auto& sink = host.add(new bench::RenderSink(frames + size_t(o.block)));
        std::vector<NodletGroup*> groups;
        if (o.groups == 0) {
            for (int i = 0; i < o.voices; ++i)
                addVoice(host, host.root(), i, sink.getUID());
        } else {
            for (int g = 0; g < o.groups; ++g) {
                auto& group = host.add(new NodletGroup(&host.root()));
                group.setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
                groups.push_back(&group);
                host.link(group, 0, sink, 0);
            }
            for (int i = 0; i < o.voices; ++i) {
                NodletGroup& group = *groups[size_t(i % o.groups)];
                addVoice(host, group, i, group.getUID());
            }
            if (workers > 0)
                for (size_t g = 0; g < groups.size(); ++g)
                    DSPWorkerThreadPool::instance()->assignWorker(groups[g], int32_t(g % size_t(workers)));
        }

        DeviceManager& devices = *DeviceManager::instance();
        instance.setOffline(true);
        devices.setOffline(&instance, true);
        const uint64_t target = uint64_t(frames);
        const uint64_t start = PHostTimeNanos();
        devices.playStop(&instance, true);
        while (devices.getProcessCount(&instance) < target)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        devices.playStop(&instance, false);
        const double wall = double(PHostTimeNanos() - start) * 1e-9;
        const double rendered = double(devices.getProcessCount(&instance)) / o.rate;
        realTimeFactor = rendered / wall;

        PxAudioFile file(o.out);
        const std::vector<float>& data = sink.frames();
        const int64_t written = int64_t(std::min(data.size() / 2, frames));
        if (!file.openForWrite(o.rate, 32, 2, 0) || !file.write(data.data(), written) || !file.closeHandle()) {
            std::fprintf(stderr, "could not write %s\n", o.out.c_str());
            return 1;
        }
        for (NodletGroup* group : groups)
            if (group->getWorkerIndex() >= 0)
                DSPWorkerThreadPool::instance()->removeFromWorker(group->getWorkerIndex(), group);
        std::printf("voices %d, groups %d on %d workers, block %d, %d Hz: %.2f s rendered in %.3f s, "
                    "real-time factor %.1f, wrote %s\n",
                    o.voices, o.groups, workers, o.block, o.rate, rendered, wall, realTimeFactor, o.out.c_str());
    }
    DeviceManager::destroy();
    DSPWorkerThreadPool::destroy();
    RUVO::Factory::destroy();
    return 0;
}
