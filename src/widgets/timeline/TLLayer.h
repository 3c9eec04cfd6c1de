#pragma once
#include <cstdint>

class wxDC;

namespace tarvik {

class TLLayerParent;

// One drawable, mouse-driven stratum of a horizontally scrolling view. The
// host hands every event to every layer in order, asks which needs a repaint
// and repaints once. GUI thread only.
class TLLayer {
public:
    enum Modifier : std::uint8_t { Option = 1, Shift = 2, Control = 4, Command = 8 };

    virtual ~TLLayer() = default;

    // extra: hosts pass 0.
    virtual void draw(wxDC& dc, int x, int y, int width, int height, int scrollOffset, int extra) = 0;
    virtual void keyDown(long keyCode) = 0;
    virtual void keyUp(long /*keyCode*/) {}
    virtual void mouseDown(int x, int y) = 0;
    virtual void mouseDoubleClick(int x, int y) = 0;
    virtual void mouseUp(int x, int y) = 0;
    virtual void mouseMovedTo(int x, int y) = 0;
    virtual void wheelUp(int x, int y) = 0;
    virtual void wheelDown(int x, int y) = 0;
    virtual bool needsRefresh() { return refreshFlag; }
    // Returns the activation request and clears it.
    virtual bool takeActivation()
    {
        bool wanted = activationRequest;
        activationRequest = false;
        return wanted;
    }
    virtual void setOrigin(int x, int y)
    {
        originX = x;
        originY = y;
    }
    // width: the content width in pixels.
    virtual void getExtent(int& width, int& height) = 0;
    // Leaves both untouched unless the layer has a point to keep in view.
    virtual void getFocusPoint(int& /*x*/, int& /*y*/) {}
    virtual std::uint8_t getModifiers() { return modifiers; }
    virtual void setModifiers(std::uint8_t bits) { modifiers = bits; }
    virtual void addModifiers(std::uint8_t bits) { modifiers |= bits; }
    virtual void removeModifiers(std::uint8_t bits) { modifiers &= static_cast<std::uint8_t>(~bits); }
    virtual std::uint32_t getState() { return state; }
    virtual void setState(std::uint32_t bits) { state = bits; }
    virtual void addState(std::uint32_t bits) { state |= bits; }
    virtual void removeState(std::uint32_t bits) { state &= ~bits; }
    // The host's new client size.
    virtual void setSize(int width, int height) = 0;
    virtual void idle(double elapsedMs) = 0;

protected:
    TLLayerParent* parent = nullptr;
    int originX = 0;
    int originY = 0;
    bool refreshFlag = false;
    bool activationRequest = false;
    std::uint8_t modifiers = 0;
    std::uint32_t state = 0;
};

} // namespace tarvik
