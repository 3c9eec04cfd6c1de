#pragma once
#include "util/Singleton.h"

#include <wx/colour.h>
#include <wx/image.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// The program's look: colours of cables, connectors and module boxes, cable
// stipples, connector spacing, the canvas fonts, the owner-drawn button images
// and the textures drawn over muted and bypassed modules. A skin is a folder
// "Skins/<name>" holding a "skin" file of key=value lines and its images. The
// default skin is always read first and the chosen skin over it.
//
// Skins are found in the application folders (ResourceFolders, index 0 user,
// 1 local, 2 network) and in the resources folder (index -1), which wins.
// When the default skin file itself is missing or damaged, the copy built
// into the program stands in for it, so a load always leaves usable colours
// and fonts behind.
//
// GUI thread only; no lock. loadImages and loadTexture need the canvas's
// OpenGL context to be current.
class Skin : public Singleton<Skin> {
public:
    static constexpr int kColourCount = 49;
    static constexpr int kWindowBackground = 22;
    static constexpr int kApplicationBackground = 23;
    static constexpr int kResourcesFolderIndex = -1;

    enum StippleIndex { SampleStipple = 0, MidiStipple, FrequencyStipple, MagnitudeStipple, DiscreteStipple };
    static constexpr int kStippleCount = 5;

    using Colour = std::array<float, 4>;
    using KeyMap = std::map<std::string, std::string>;

    ~Skin() override;

    // Reads the default skin and the named one (an unknown name loads the
    // default skin) and applies them. False when the chosen or the default
    // file could not be read or was damaged; the default skin (the built-in
    // copy when need be) is applied all the same.
    bool load(const std::string& name);

    // Colour 0..48 as opaque 8-bit RGB (255 x the stored float, truncated);
    // any other number gives white.
    wxColour getColour(int number) const;
    // Appends every skin name found, in ascending byte order.
    void getSkinNames(std::vector<std::string>& out) const;

    // Makes the mute and passthrough textures from the skin's images. Needs
    // a current OpenGL context; earlier textures are not deleted.
    void loadImages();

    const Colour& colour(int number) const;
    const Colour& fallbackColour() const { return fallback_; }
    uint16_t stipple(int which) const;
    uint32_t inSpacing() const { return inSpacing_; }
    uint32_t outSpacing() const { return outSpacing_; }
    uint16_t hoverDelta() const { return hoverDelta_; }
    const std::string& bodyFont() const { return bodyFont_; }
    const std::string& stateFont() const { return stateFont_; }
    const std::string& hudFont() const { return hudFont_; }
    const std::string& groupsFont() const { return groupsFont_; }
    const wxImage& buttonUpImage() const { return buttonUp_; }
    const wxImage& buttonDownImage() const { return buttonDown_; }
    const std::string& name() const { return name_; }
    const std::string& author() const { return author_; }
    const std::string& authorUrl() const { return authorUrl_; }
    const std::string& description() const { return description_; }
    const std::string& skinFolder() const { return skinFolder_; }
    const std::string& defaultPath() const { return defaultPath_; }
    const std::string& defaultSkin() const { return defaultSkin_; }
    const std::string& muteImageName() const { return muteImage_; }
    const std::string& passthroughImageName() const { return passthroughImage_; }
    static unsigned muteTexture();
    static unsigned passthroughTexture();

    // Fills the skin index again from the folders (after they changed).
    void rescan();

    // Applies the keys: colours and stipples, spacings, texts, hover delta,
    // button images, window backgrounds, fonts.
    void parse(const KeyMap& keys);
    // "r,g,b,a" of decimal 0..255, each / 255, not clamped; a field that is
    // not a number reads 0, missing fields repeat the last one, fields past
    // the fourth are ignored.
    static Colour parseColour(const std::string& text);
    // "DOTTED" 0x0101, "DASHED" 0x00FF, "DASH_DOT_DASH" 0x1C47, else solid.
    static uint16_t parseStipple(const std::string& text);
    // The first candidate font file found through fontconfig (a file name,
    // or an absolute path); of several copies the user's wins, then the
    // local one. Empty when none is found.
    static std::string findFont(const std::vector<std::string>& candidates);
    // A font file that fontconfig picks for the family ("DejaVu Sans", then
    // any sans-serif font); empty on a system without fonts.
    static std::string fallbackFont(const std::string& family);
    // Loads the image at path into a new texture name (see loadImages).
    // False with a message to the user when the image cannot be read or its
    // sides are not powers of two.
    bool loadTexture(const std::string& path, unsigned& texture);

    // Reads key=value lines (LF, CR or CR LF endings; "#" lines and lines
    // without "=" ignored; key and value trimmed; later keys win) into keys.
    // With skipWindowBackgrounds the two window-background keys are left out.
    // False when the file cannot be read or is damaged (binary, too large).
    static bool readSkinFile(const std::string& path, KeyMap& keys, bool skipWindowBackgrounds);
    static void readSkinText(const std::string& text, KeyMap& keys, bool skipWindowBackgrounds);
    // The key of colour 0..48 ("" outside).
    static const char* colourKey(int number);
    // The default skin as built into the program.
    static const std::string& builtInDefault();

private:
    friend class Singleton<Skin>;
    Skin();

    void loadButtonImage(const KeyMap& keys, const char* key, wxImage& image);
    std::string fontFrom(const KeyMap& keys, const char* key, const char* what);

    std::map<std::string, int> index_;
    std::string defaultPath_;
    std::string defaultSkin_;
    std::string skinFolder_;
    std::string muteImage_;
    std::string passthroughImage_;
    std::string bodyFont_;
    std::string stateFont_;
    std::string hudFont_;
    std::string groupsFont_;
    wxImage buttonUp_;
    wxImage buttonDown_;
    std::array<Colour, kColourCount> colours_{};
    Colour fallback_{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<uint16_t, kStippleCount> stipples_{};
    uint32_t inSpacing_ = 0;
    uint32_t outSpacing_ = 0;
    uint16_t hoverDelta_ = 0;
    std::string name_;
    std::string author_;
    std::string authorUrl_;
    std::string description_;
};

} // namespace tarvik
