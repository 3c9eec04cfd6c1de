#pragma once
#include "document/DocumentTestSupport.h"
#include "document/NodletDocument.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"

#include <wx/sizer.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {

// The canvas filling a frame of 1000 x 700 backing pixels over a real
// instance (44100 Hz, block `blockSize`) whose history is the editing one,
// with an untitled patch shown and the toolkit's own clipboard.
class CanvasFrameTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        Clipboard::install(nullptr);
        instance = makeEditedInstance(document, folder, blockSize);
        ASSERT_NE(document->getRoot(), nullptr);
        history = EditHistory::of(instance.get());
        ASSERT_NE(history, nullptr);
        scale = frame->GetContentScaleFactor();
        frame->SetClientSize(int(1000 / scale), int(700 / scale));
        canvas = makeCanvas(document->getRoot());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        instance->setCanvas(canvas);
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    }
    void TearDown() override
    {
        instance->setCanvas(nullptr);
        canvas->Destroy();
        pump(20);
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
    }

    // The canvas shown in the frame; a fixture may show a canvas of its own.
    virtual Patchbay* makeCanvas(NodletGroup* shown)
    {
        return new Patchbay(instance.get(), shown, frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    }
    NodletGroup* root() { return document->getRoot(); }
    // The patch as the document writes it.
    std::string patchText()
    {
        root()->prepareSave();
        std::ostringstream out;
        XMLSerializer writer;
        writer.save(root(), out, nullptr, false);
        return out.str();
    }
    // A frame drawn, then the screenshot of the frame.
    void shootCanvas(const std::string& name)
    {
        const int target = canvas->framesDrawn() + 1;
        canvas->requestRedraw();
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= target; }));
        EXPECT_FALSE(screenshot(frame, name).empty());
    }
    // The canvas window point (logical) that shows a scene point: the
    // inverse of the last frame's mapping, which is affine.
    wxPoint windowPointOf(double x, double y) const
    {
        const Vec3f o = canvas->canvasPointAt(0, 0);
        const Vec3f ex = canvas->canvasPointAt(100, 0);
        const Vec3f ey = canvas->canvasPointAt(0, 100);
        const double ax = (ex.x - o.x) / 100, bx = (ey.x - o.x) / 100;
        const double ay = (ex.y - o.y) / 100, by = (ey.y - o.y) / 100;
        const double det = ax * by - bx * ay;
        const double dx = x - o.x, dy = y - o.y;
        return wxPoint(int(std::lround((dx * by - bx * dy) / det / scale)),
                       int(std::lround((ax * dy - dx * ay) / det / scale)));
    }
    std::vector<Body*> bodies()
    {
        std::vector<Body*> out;
        for (GLObject* child : canvas->getScene()->getChildren())
            if (auto* body = dynamic_cast<Body*>(child))
                out.push_back(body);
        return out;
    }
    size_t cables()
    {
        size_t n = 0;
        for (GLObject* child : canvas->getScene()->getChildren())
            n += dynamic_cast<Cable*>(child) != nullptr;
        return n;
    }
    // The patch saved as <name>.nodlet, opened from there and saved again:
    // both files hold the same bytes.
    void saveReopenAndSaveAgain(const std::string& name)
    {
        const std::string first = folder / (name + ".nodlet");
        const std::string second = folder / (name + "-again.nodlet");
        ASSERT_TRUE(document->saveDocument(first, nullptr, true, true));
        ASSERT_TRUE(document->openDocument(first, nullptr));
        canvas->setGroup(document->getRoot());
        ASSERT_TRUE(document->saveDocument(second, nullptr, true, true));
        EXPECT_EQ(fileText(second), fileText(first));
    }
    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    int blockSize = 64;
    ScratchFolder folder;
    MessageRecorder messages;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    EditHistory* history = nullptr;
    Patchbay* canvas = nullptr;
    double scale = 1.0;
};

} // namespace tarvik::test
