/*
 * Gives command tests a working editor without a window: a real instance with document and
 * history, a scene, and a clipboard kept in the process. A test builds modules in the model, puts
 * their bodies and cables on the scene itself, submits commands to the history and compares the
 * patch text or the scene's contents. SetUp makes the parts in order of need and TearDown releases
 * the canvas before the instance it was built from.
 */
#pragma once
#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/CanvasTestSupport.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/history/MemoryClipboard.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/CanvasLink.h"
#include "model/registry/Factory.h"
#include "support/ScratchFolder.h"
#include "editor/support/EditedInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {

// The canvas as the commands see it, over a scene without OpenGL.
class SceneCanvas : public CanvasLink, public CommandCanvas, public SceneHost {
public:
    SceneCanvas(NodletInstance* instance, NodletGroup* group)
        : scene(std::make_unique<Scene>(instance, group, *this))
    {
        scene->setFonts(std::make_unique<FixedWidthFonts>());
    }
    Scene* commandScene() override { return scene.get(); }
    NodletGroup* shownGroup() override { return scene->getGroup(); }
    // The scene alone records which group is shown: shownGroup, getShownGroup and showsParentOf
    // all ask it, so they follow this reset together.
    void showGroup(NodletGroup* group) override { scene->reset(group); }
    void requestFullRedraw() override { ++redraws; }
    int currentPasteCount() const override { return pasteCount; }
    double commandBackingScale() const override { return 1.0; }
    void enableParentButton(bool enabled) override { parentEnabled = enabled; }
    Nodlet* getShownGroup() override { return scene->getGroup(); }
    // True only for a direct child of the shown group; a module nested deeper, or null, gives
    // false.
    bool showsParentOf(Nodlet* module) override { return module && module->getParentGroup() == scene->getGroup(); }
    // Does nothing, so a test that changes a module's pins has to replace its body itself.
    void rebuildNodlet(Nodlet*, int, int, int, int) override {}
    void showSceneStatus(const std::string& text) override { status.push_back(text); }
    bool askPinName(const std::string&, std::string&) override { return false; }

    std::unique_ptr<Scene> scene;
    std::vector<std::string> status;  // every text shown in the status line
    int redraws = 0;
    // The canvas never changes this: the test sets it, for instance to 1 after a copy, and raises
    // it after each paste. At 1 a paste lands 10 units from the original, at 2 it lands 20 units
    // away.
    int pasteCount = 0;
    bool parentEnabled = false;
};

// A real instance with its document, the editing history, an empty patch
// shown on a scene canvas and an in-process clipboard.
class CommandFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        useSkin();
        HostGUITimer* timer = HostGUITimer::instance();
        // The timer may already have its idle list, in which case it is not set up a second time.
        if (!timer->getGuiIdleList())
            timer->setup();
        // Also fills in document, so it has to come before the root is read.
        instance = makeInstance();
        root = document->getRoot();
        ASSERT_NE(root, nullptr);
        history = EditHistory::of(instance.get());
        ASSERT_NE(history, nullptr);
        canvas = std::make_unique<SceneCanvas>(instance.get(), root);
        instance->setCanvas(canvas.get());
        auto memory = std::make_unique<MemoryClipboard>();
        // Taken before the move, which leaves memory empty; tests reach the installed clipboard
        // through this pointer.
        clipboard = memory.get();
        Clipboard::install(std::move(memory));
        // Cleared last, so that nothing done during setup leaves the patch marked as modified.
        instance->setModifiedFlag(0);
    }
    // The instance the commands edit.
    virtual std::unique_ptr<NodletInstance> makeInstance() { return makeEditedInstance(document, folder, 64); }
    void TearDown() override
    {
        // The instance has only a plain pointer to the canvas, so it is cleared before the canvas
        // goes.
        instance->setCanvas(nullptr);
        canvas.reset();
        instance.reset();
        Clipboard::install(nullptr);
        HostGUITimer::destroy();
        Skin::destroy();
    }

    // A module of a registered type, initialised and added to the group.
    Nodlet* make(const std::string& type, NodletGroup* group = nullptr, float x = 0.0f, float y = 0.0f)
    {
        group = group ? group : root;
        Nodlet* module = Factory::instance()->newInstance(instance.get(), type, "");
        EXPECT_NE(module, nullptr);
        // EXPECT_NE records the failure but does not return, so null has to be caught before the
        // module is used.
        if (!module)
            return nullptr;
        module->setGeometry(NodletRect{x, y, 0.0f, 0.0f}, 0);
        // The module takes the DSP info of the group it will live in. No body is made here: a test
        // that needs one calls Body::create.
        module->init(instance.get(), group->getDSPInfo());
        group->addNodlet(module);
        return module;
    }
    // An empty inner group of the root.
    NodletGroup* makeInner(float x = 50.0f, float y = 50.0f)
    {
        auto* group = new NodletGroup(root);
        group->init(instance.get(), root->getDSPInfo());
        group->setGeometry(NodletRect{x, y, 0.0f, 0.0f}, 0);
        root->addNodlet(group);
        return group;
    }
    // The patch as the document writes it.
    std::string patchText()
    {
        // Tests compare this text byte for byte, so both sides of a comparison should come from
        // this method.
        root->prepareSave();
        std::ostringstream out;
        XMLSerializer writer;
        writer.save(root, out, nullptr, false);
        return out.str();
    }
    size_t count(const std::function<bool(GLObject*)>& test)
    {
        size_t n = 0;
        for (GLObject* child : canvas->scene->getChildren())
            n += test(child) ? 1 : 0;
        return n;
    }
    size_t cables()
    {
        return count([](GLObject* o) { return dynamic_cast<Cable*>(o) != nullptr; });
    }
    size_t bodies()
    {
        return count([](GLObject* o) { return dynamic_cast<Body*>(o) != nullptr; });
    }
    Body* bodyOf(Nodlet* module)
    {
        // Searched anew on each call; the result is null for a module without a body, and the
        // first one found if there are several.
        std::vector<Body*> found;
        canvas->scene->findBodies(canvas->scene->getChildren().begin(), canvas->scene->getChildren().end(), module,
                                  found);
        return found.empty() ? nullptr : found[0];
    }
    std::vector<std::string> children(NodletGroup* group = nullptr)
    {
        std::vector<std::string> uids;
        (group ? group : root)->getChildUIDs(uids);
        return uids;
    }
    static Link link(const Nodlet* a, int out, const Nodlet* b, int in)
    {
        // Only describes a connection, by UID; linkNodlets makes it in the group and a Cable shows
        // it on the scene.
        return Link{a->uidRef(), out, b->uidRef(), in};
    }

    // Declared before the instance, so it is destroyed after it.
    ScratchFolder folder;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletGroup* root = nullptr;
    EditHistory* history = nullptr;
    std::unique_ptr<SceneCanvas> canvas;
    MemoryClipboard* clipboard = nullptr;
};

// A CommandFixture whose blocks run as a device runs them
// (BlockFrame::run): the device manager is made before the instance, which
// keeps a record for it, and goes after it.
class PlayingCommandFixture : public CommandFixture {
protected:
    void SetUp() override
    {
        // Drops a manager left from before, so that the instance is made against a new one.
        DeviceManager::destroy();
        DeviceManager::instance();
        CommandFixture::SetUp();
    }
    void TearDown() override
    {
        CommandFixture::TearDown();
        DeviceManager::destroy();
    }
};

} // namespace tarvik::test
