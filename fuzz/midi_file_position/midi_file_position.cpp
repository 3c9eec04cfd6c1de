// The MIDI file player's "position_set" text, as any OSC peer may send it:
// each line of the input is one text ("bar.beat.tick"), or, led by "f ",
// a number of quarter notes; a block is computed after each. Whatever is
// taken must leave the position inside the file, and the blocks' events
// inside the block.
#include "FuzzSupport.h"
#include "document/media/MediaPool.h"
#include "files/midi/MIDIFile.h"
#include "model/context/DSPInfo.h"
#include "model/context/OSCArgument.h"
#include "modules/recorders/MIDIFilePlayer.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tarvik::MIDIFilePlayer;
using tarvik::OSCArgument;

// A one-track file of 8 quarter notes (120 ticks each) with a note on every
// quarter note, written once and pooled.
std::string pooledFile()
{
    static std::string name;
    if (!name.empty())
        return name;
    const unsigned char smf[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k',
                                 0, 0, 0, 23, 0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x81, 0x34, 0x90,
                                 64, 100, 0x85, 0x48, 0x80, 64, 0, 0, 0xFF, 0x2F, 0};
    const std::string path = "/tmp/nodlet-fuzz-position-" + std::to_string(getpid()) + ".mid";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(smf, 1, sizeof smf, out);
        std::fclose(out);
    }
    tarvik::MediaPool* pool = tarvik::MediaPool::instance();
    pool->loadFile(path);
    std::remove(path.c_str());
    name = pool->makeUniqueName(path);
    return name;
}

struct Player {
    // Outside a patch: no instance to post to.
    Player() : dsp(std::make_unique<tarvik::DSPInfo>(48000, 256, 512, 2, 0, 0))
    {
        module.init(nullptr, dsp.get());
        tarvik::Parameter* choice = module.getParameter(MIDIFilePlayer::FileChoice);
        module.setParameterString(choice, file);
        module.fireParameterUpdate(choice, true);
        module.setParameterBool(module.getParameter(MIDIFilePlayer::LoopMode), true);
        module.fireParameterUpdate(module.getParameter(MIDIFilePlayer::LoopMode), true);
        module.setParameterBool(module.getParameter(MIDIFilePlayer::Play), true);
        module.fireParameterUpdate(module.getParameter(MIDIFilePlayer::Play), true);
    }
    // Pooled before the player is made, so that its choices list it.
    std::string file = pooledFile();
    std::unique_ptr<tarvik::DSPInfo> dsp;
    MIDIFilePlayer module{1};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Player player;
    NODLET_FUZZ_CHECK(player.module.hasFile());
    const double length = player.module.file()->length;
    tarvik::fuzz::FuzzLines in(data, size);
    for (int lines = 0; lines < 64 && !in.rest().empty(); ++lines) {
        const std::string_view line = in.line();
        std::vector<OSCArgument> args(1);
        if (line.substr(0, 2) == "f ") {
            double v = 0.0;
            std::from_chars(line.data() + 2, line.data() + line.size(), v);
            args[0].type = OSCArgument::Float;
            args[0].floatValue = static_cast<float>(v);
        } else {
            args[0].type = OSCArgument::String;
            args[0].stringValue = std::string(line);
        }
        player.module.oscMessage("/P/position_set", args);
        const double at = player.module.position();
        NODLET_FUZZ_CHECK(at >= 0.0 && at <= length);
        player.module.connectListeners();
        player.module.process();
        for (const tarvik::MIDIEvent& e : player.module.getMIDIOutputEvents(0))
            NODLET_FUZZ_CHECK(e.offset >= 0 && e.offset < 256);
    }
    return 0;
}
