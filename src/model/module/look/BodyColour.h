#pragma once
#include <string>

namespace tarvik {

// The colour a user gave a module's body (red, green, blue, alpha), kept
// with the patch as the property text "r;g;b;a" with '.' decimals whatever
// the locale. A value; GUI thread.
class BodyColour {
public:
    bool isSet() const { return set_; }
    const float* rgba() const { return rgba_; }
    void set(float r, float g, float b, float a)
    {
        rgba_[0] = r;
        rgba_[1] = g;
        rgba_[2] = b;
        rgba_[3] = a;
        set_ = true;
    }
    void clear() { set_ = false; }

    // The property text of a set colour.
    std::string toText() const;
    // Sets the colour from a property text; false, unchanged, unless it
    // holds exactly four numbers.
    bool fromText(const std::string& text);

private:
    bool set_ = false;
    float rgba_[4] = {};
};

} // namespace tarvik
