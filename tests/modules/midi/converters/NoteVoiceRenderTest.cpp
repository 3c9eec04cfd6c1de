#include "support/VoiceRender.h"

#include <gtest/gtest.h>

namespace tarvik::note_voice_render_test {

// A keyboard voice (note C5 as 261.6 Hz) rendered offline at 48 kHz into a
// WAV file. Every note starts on a clock trigger, and the sound between
// triggers peaks at the note's pitch.
TEST(NoteVoiceRender, TriggerClockPlaysNotesOnItsSamples)
{
    using test::VoiceRender;
    const VoiceRender r = VoiceRender::run(261.6255798339844, [](test::PatchHost&, Nodlet& creator) -> Nodlet& {
        return creator;
    });
    // The gate opens at sample 0 and every clock trigger restarts the note.
    ASSERT_GE(r.starts.size(), 3u);
    EXPECT_EQ(r.starts[0], 0u);
    for (size_t k = 1; k < r.starts.size(); ++k)
        EXPECT_EQ(r.starts[k] % VoiceRender::kEvery, VoiceRender::kEvery - 1)
            << "the clock fires on the last sample of each period";
    EXPECT_NEAR(r.peakHz, 261.6, 10.0);
}

} // namespace tarvik::note_voice_render_test
