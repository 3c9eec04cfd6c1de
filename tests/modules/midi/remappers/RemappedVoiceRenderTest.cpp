#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/remappers/MultiRemappers.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

namespace tarvik::remapped_voice_render_test {

// The keyboard voice (note 60 as 261.6 Hz) with a note remapper (60 -> 67)
// and a controller transposer between the note creator and the extractor,
// rendered offline into a WAV file: the notes start on the same clock
// samples as without them and sound at the remapped pitch (392 Hz).
TEST(RemappedVoiceRender, RemappedNotesSoundOnTheClockSamples)
{
    using test::VoiceRender;
    const auto plain = VoiceRender::run(261.6255798339844, [](test::PatchHost&, Nodlet& creator) -> Nodlet& {
        return creator;
    });
    const auto remapped = VoiceRender::run(261.6255798339844, [](test::PatchHost& host, Nodlet& creator) -> Nodlet& {
        auto& remapper = host.add(new MIDINoteRemapperMulti);
        auto& transposer = host.add(new MIDICCTransposer);
        test::PatchHost::setAndTell(remapper, 60, 67);
        test::PatchHost::setAndTell(transposer, MIDICCTransposer::NumberOffset, 5);
        EXPECT_TRUE(host.link(creator, 0, remapper, 0));
        EXPECT_TRUE(host.link(remapper, 0, transposer, 0));
        return transposer;
    });
    ASSERT_GE(remapped.starts.size(), 3u);
    EXPECT_EQ(remapped.starts, plain.starts);
    EXPECT_NEAR(remapped.peakHz, 392.0, 10.0);
}

} // namespace tarvik::remapped_voice_render_test
