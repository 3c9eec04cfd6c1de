// The patch canvas with the patches of a large project: N Gain modules in
// a chain in one group, laid out 100 to a row, shown in a scene as the
// canvas window shows a group it opens (bodies, then the links' cables),
// then frames of the default window's size panned over the patch: how many
// top-level objects a frame draws (what it costs the OpenGL back end) and
// what deciding that costs. Headless, without OpenGL. Run by hand:
//   nodlet_canvas [N ...]        (default 500 5000)
#include "editor/canvas/Scene.h"
#include "editor/canvas/SceneFilling.h"
#include "editor/canvas/gl/CanvasFonts.h"
#include "model/groups/NodletGroup.h"
#include "modules/audio/mixing/Gain.h"
#include "support/GroupTestSupport.h"
#include "util/Log.h"
#include "widgets/skin/Skin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;

namespace {

class FixedFonts : public CanvasFonts {
public:
    float advance(Face, const std::string& text) override { return 7.0f * float(text.size()); }
    void render(Face, const std::string&) override {}
};

// No window: hover texts and prompts go nowhere.
class NoHost : public SceneHost {
public:
    void showSceneStatus(const std::string&) override {}
    bool askPinName(const std::string&, std::string&) override { return false; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(int modules)
{
    DSPInfo dsp{48000, 64, 512, 2, 0, 0};
    test::GroupContext context{&dsp};
    auto root = std::make_unique<NodletGroup>(nullptr);
    root->init(&context, &dsp);
    std::vector<Nodlet*> chain;
    for (int i = 0; i < modules; ++i) {
        auto* gain = new Gain();
        gain->init(&context, &dsp);
        gain->setGeometry({float(i % 100 * 150), float(i / 100 * 80), 100.0f, 20.0f}, 0);
        root->addNodlet(gain);
        if (!chain.empty())
            root->linkNodlets(Link{chain.back()->uidRef(), 0, gain->uidRef(), 0}, false);
        chain.push_back(gain);
    }

    NoHost host;
    Scene scene(nullptr, root.get(), host);
    scene.setFonts(std::make_unique<FixedFonts>());
    const auto filling = std::chrono::steady_clock::now();
    addModuleBodies(scene, 1.0);
    addLinkCables(scene);
    const double filled = secondsSince(filling);

    root->zoom = 1.0;
    scene.storeViewport({0, 0, 1200, 860});
    constexpr int kFrames = 200;
    size_t drawn = 0;
    const auto framing = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        // Panned along the first row of modules.
        scene.position = {-float(f * 50), 0.0f, 0.0f};
        for (GLObject* child : scene.getChildren()) {
            child->prepareFrame();
            drawn += scene.outsideView(*child) ? 0 : 1;
        }
    }
    const double framed = secondsSince(framing) / kFrames;
    std::printf("N=%-6d scene made in %8.2f ms (%6.2f us a module)  a frame draws %6.1f of %zu objects,"
                " decided in %8.1f us\n",
                modules, filled * 1e3, filled * 1e6 / modules, double(drawn) / kFrames, scene.getChildren().size(),
                framed * 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Log::setSink([](Log::Level, const std::string&) {});
    Skin::KeyMap keys;
    Skin::readSkinText(Skin::builtInDefault(), keys, false);
    Skin::instance()->parse(keys);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {500, 5000};
    for (int n : sizes)
        run(n);
    Skin::destroy();
    return 0;
}
