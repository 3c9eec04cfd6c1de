#include "modules/midi/notelogic/SwitchFilters.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

namespace tarvik::filtered_voice_render_test {

// The keyboard voice (note 60) through the range filter, rendered offline
// into a WAV file: inside the range the notes sound on the clock samples as
// without the filter; outside it nothing starts.
TEST(FilteredVoiceRender, NotesOutsideTheRangeAreSilent)
{
    using test::VoiceRender;
    auto through = [](int low, int high) {
        return VoiceRender::run(261.6255798339844, [low, high](test::PatchHost& host, Nodlet& creator) -> Nodlet& {
            auto& range = host.add(new MIDINoteFilterRange);
            test::PatchHost::setAndTell(range, MIDINoteFilterRange::MinNote, low);
            test::PatchHost::setAndTell(range, MIDINoteFilterRange::MaxNote, high);
            EXPECT_TRUE(host.link(creator, 0, range, 0));
            return range;
        });
    };
    const auto plain = VoiceRender::run(261.6255798339844, [](test::PatchHost&, Nodlet& creator) -> Nodlet& {
        return creator;
    });
    const auto inside = through(72, 60);
    ASSERT_GE(inside.starts.size(), 3u);
    EXPECT_EQ(inside.starts, plain.starts);
    EXPECT_NEAR(inside.peakHz, 262.0, 10.0);
    EXPECT_TRUE(through(61, 72).starts.empty());
}

} // namespace tarvik::filtered_voice_render_test
