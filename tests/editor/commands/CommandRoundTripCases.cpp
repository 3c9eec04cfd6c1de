#include "editor/commands/CommandRoundTripCases.h"
#include "editor/commands/AddNodletCommand.h"
#include "editor/commands/LinkNodletsBundleCommand.h"
#include "editor/commands/UnlinkNodletsBundleCommand.h"

namespace tarvik::test {

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    cases.push_back({"Link", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         Nodlet* a = f.make("com.tarvik.Gain", g, 0, 0);
                         Nodlet* b = f.make("com.tarvik.Gain", g, 200, 0);
                         Nodlet* c = f.make("com.tarvik.Gain", g, 400, 0);
                         return new LinkNodletsBundleCommand(
                             g, {CommandFixture::link(a, 0, b, 0), CommandFixture::link(a, 0, c, 0)},
                             f.instance.get());
                     }});
    cases.push_back({"Unlink", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         Nodlet* a = f.make("com.tarvik.Gain", g, 0, 0);
                         Nodlet* b = f.make("com.tarvik.Gain", g, 200, 0);
                         g->linkNodlets(CommandFixture::link(a, 0, b, 0), true);
                         return new UnlinkNodletsBundleCommand(g, {CommandFixture::link(a, 0, b, 0)},
                                                               f.instance.get());
                     }});
    cases.push_back({"Add", [](CommandFixture& f, NodletGroup* g) -> wxCommand* {
                         Nodlet* other = f.make("com.tarvik.Gain", g, 0, 0);
                         (void)other;
                         Nodlet* module = Factory::instance()->newInstance(f.instance.get(), "com.tarvik.Gain", "");
                         module->setGeometry(NodletRect{120.0f, -40.0f, 0.0f, 0.0f}, 0);
                         return new AddNodletCommand(g, module, f.instance.get());
                     }});
    return cases;
}

} // namespace tarvik::test
