#include "modules/midi/transposers/NoteTransposers.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

namespace tarvik::transposed_voice_render_test {

// The keyboard voice (note 60 as 261.6 Hz) with a note transposer (+12) and
// a velocity scaler between the note creator and the extractor, rendered
// offline into a WAV file: the notes start on the same clock samples as
// without them and sound an octave up (523.3 Hz).
TEST(TransposedVoiceRender, TransposedNotesSoundAnOctaveUp)
{
    using test::VoiceRender;
    const auto plain = VoiceRender::run(261.6255798339844, [](test::PatchHost&, Nodlet& creator) -> Nodlet& {
        return creator;
    });
    const auto transposed = VoiceRender::run(261.6255798339844, [](test::PatchHost& host, Nodlet& creator) -> Nodlet& {
        auto& transpose = host.add(new MIDITranspose);
        auto& scaler = host.add(new MIDIVelocityScaler);
        test::PatchHost::setAndTell(transpose, MIDITranspose::NoteTranspose, 12);
        test::PatchHost::setAndTell(scaler, MIDIVelocityScaler::LowestVelocity, 64);
        EXPECT_TRUE(host.link(creator, 0, transpose, 0));
        EXPECT_TRUE(host.link(transpose, 0, scaler, 0));
        return scaler;
    });
    ASSERT_GE(transposed.starts.size(), 3u);
    EXPECT_EQ(transposed.starts, plain.starts);
    EXPECT_NEAR(plain.peakHz, 261.6, 10.0);
    EXPECT_NEAR(transposed.peakHz, 523.3, 10.0);
}

} // namespace tarvik::transposed_voice_render_test
