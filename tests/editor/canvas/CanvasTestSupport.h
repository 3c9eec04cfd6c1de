#pragma once
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/gl/CanvasFonts.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "support/GroupTestSupport.h"
#include "support/LogCapture.h"
#include "widgets/skin/Skin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// Every character is `perCharacter` wide in every face; nothing is drawn.
class FixedWidthFonts : public CanvasFonts {
public:
    explicit FixedWidthFonts(float perCharacter = 7.0f) : perCharacter_(perCharacter) {}
    float advance(Face, const std::string& text) override { return perCharacter_ * float(text.size()); }
    void render(Face, const std::string&) override {}

private:
    float perCharacter_;
};

// The default skin with some keys changed (applied over the built-in copy).
inline void useSkin(const std::map<std::string, std::string>& changes = {})
{
    Skin::KeyMap keys;
    Skin::readSkinText(Skin::builtInDefault(), keys, false);
    for (const auto& [key, value] : changes)
        keys[key] = value;
    LogCapture quiet;
    Skin::instance()->parse(keys);
}

// A module with a name, a type id, a type name and sample pins.
class CanvasModule : public Scaler {
public:
    CanvasModule(const std::string& name, const std::string& type, uint32_t in, uint32_t out,
                 uint32_t midiIn = 0, uint32_t midiOut = 0)
        : Scaler(1.0, in, out, midiIn, midiOut)
    {
        declare(type, getInstanceName());
        setInstanceName(name);
    }
    void setTypeName(const std::string& name) { declare(getTypeId(), name); }
    void setFlags(int32_t flags) { changeCapabilities().flags(flags); }
};

// A scene without OpenGL over a root group (no instance), with fixed-width
// fonts and the default skin; the fixture is the scene's host and records
// its status texts.
class SceneFixture : public GroupFixture, public SceneHost {
protected:
    void SetUp() override
    {
        useSkin(skinChanges());
        scene = std::make_unique<Scene>(nullptr, root.get(), *this);
        scene->setFonts(std::make_unique<FixedWidthFonts>());
    }
    void TearDown() override
    {
        scene.reset();
        Skin::destroy();
    }
    virtual std::map<std::string, std::string> skinChanges() { return {}; }
    void showSceneStatus(const std::string& text) override { status.push_back(text); }
    bool askPinName(const std::string&, std::string&) override { return false; }

    CanvasModule* module(const std::string& name, uint32_t in, uint32_t out,
                         const std::string& type = "com.tarvik.test.Canvas")
    {
        return add<CanvasModule>(*root, name, type, in, out);
    }
    Body* body(Nodlet* m, float x = 0.0f, float y = 0.0f)
    {
        return Body::create(scene.get(), m, {x, y, 0.0f}, 100.0, 20.0);
    }
    Cable* cable(const Link& l)
    {
        EXPECT_TRUE(root->linkNodlets(l, false));
        return new Cable(scene.get(), l);
    }
    static Connector* pin(Body* b, int32_t direction, int32_t index)
    {
        for (GLObject* child : b->getChildren())
            if (auto* p = dynamic_cast<Connector*>(child); p && p->direction == direction && p->index == index)
                return p;
        return nullptr;
    }

    std::unique_ptr<Scene> scene;
    std::vector<std::string> status;
};

} // namespace tarvik::test
