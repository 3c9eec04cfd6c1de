/*
 * Turns skin files into the colours, stipples, spacings, fonts and images the canvas draws with.
 * rescan maps each skin name to the folder it was found in; load looks a name up there, lays the
 * chosen file's keys over the default's in one map and hands that to parse, which fills the
 * members behind the getters. Textures are a separate step: load just records the two image names,
 * and loadImages turns them into OpenGL textures, so it has to run after load and with a context
 * current. Image lookups try the skin's own folder first, then the default skin's.
 */
#include "widgets/skin/Skin.h"

#include "model/context/UserMessenger.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/StringTools.h"
#include "widgets/ResourceFolders.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tarvik {

// A const at namespace scope has internal linkage in C++, so extern is what lets this name refer
// to a definition in another source file.
extern const char* const kBuiltInDefaultSkin;

namespace {

// 1/255 as single precision, the factor every colour field is stored with.
constexpr float kColourScale = 0.003921569f;
// Skin files are a few kilobytes; anything far larger is not a skin.
constexpr std::streamsize kMaxSkinFileSize = 1 << 20;

// The position is the colour number, so the order is fixed: kWindowBackground (22) and
// kApplicationBackground (23) and the constructor's defaults for 43 to 48 all rely on it. The
// array length comes from kColourCount, so a dropped entry still compiles and leaves a null
// pointer at the end.
const char* const kColourKeys[Skin::kColourCount] = {
    "cable.sample.color",
    "cable.midi.color",
    "cable.frequency.color",
    "cable.magnitude.color",
    "cable.sample.color.selected",
    "cable.midi.color.selected",
    "cable.frequency.color.selected",
    "cable.magnitude.color.selected",
    "cable.sample.color.hover",
    "cable.midi.color.hover",
    "cable.frequency.color.hover",
    "cable.magnitude.color.hover",
    "body.color.hover",
    "body.color.selected",
    "background.color",
    "defective.color",
    "body.font.color",
    "body.color.top",
    "body.color.bottom",
    "pbutton.color.up",
    "pbutton.color.down",
    "pbar.color",
    "nodlet.window.background.color",
    "application.window.background.color",
    "connector.sample.color",
    "connector.midi.color",
    "connector.frequency.color",
    "connector.magnitude.color",
    "connector.sample.color.selected",
    "connector.midi.color.selected",
    "connector.frequency.color.selected",
    "connector.magnitude.color.selected",
    "connector.sample.color.hover",
    "connector.midi.color.hover",
    "connector.frequency.color.hover",
    "connector.magnitude.color.hover",
    "radar.font.color",
    "body.status.active.font.color",
    "body.status.inactive.font.color",
    "radar.box.color",
    "radar.content.color",
    "selectionbox.color",
    "outline.color",
    "connector.discrete.color",
    "connector.discrete.color.selected",
    "connector.discrete.color.hover",
    "cable.discrete.color",
    "cable.discrete.color.selected",
    "cable.discrete.color.hover",
};

// In the order of Skin::StippleIndex, since parse stores entry i in stipples_[i].
const char* const kStippleKeys[Skin::kStippleCount] = {
    "cable.sample.stipple", "cable.midi.stipple", "cable.frequency.stipple",
    "cable.magnitude.stipple", "cable.discrete.stipple",
};

// Linux stands in DejaVu for the original platform's system fonts.
const std::vector<std::string> kSystemFontCandidates = {"DejaVuSans.ttf"};

// Both names stay 0, which glGenTextures never hands out, until loadImages has run. They live
// outside the class so that the static getters need no Skin instance.
unsigned muteTextureName = 0;
unsigned passthroughTextureName = 0;

// Null means the key is absent, which differs from a key with an empty value ("name=" gives a
// pointer to an empty string). The pointer aims into the map and lasts as long as that entry does.
const std::string* find(const Skin::KeyMap& keys, const char* key)
{
    auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
}

// "/a/Skins/blue" gives "blue" and a path without a slash comes back whole. A path ending in a
// slash gives an empty string.
std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// rescan takes a skin's name from the last component of this result, so the name depends on there
// being no trailing slash.
std::string parentFolder(const std::string& path)
{
    std::string out;
    wrap_FilenamePath(path, out);
    return out;
}

// The error_code overload keeps a missing or unreadable path from throwing; it just gives false.
bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A rank for copies of one font file: the user's folders first, then the
// local ones, then the system's.
int fontFolderRank(const std::string& path)
{
    std::string user;
    // The added "/" makes the prefix match whole folder names: "/home/user" must not claim a file
    // under "/home/user2". rfind with position 0 tests the start of the path alone.
    if (wrap_FindFolder(kFolderApplicationData, kDomainUser, user) && !user.empty()
        && path.rfind(user + "/", 0) == 0)
        return 0;
    // Catches the user's fonts kept elsewhere in the home folder. An unset or empty HOME is
    // skipped, as an empty prefix plus "/" would match every absolute path.
    if (const char* home = std::getenv("HOME"); home && *home && path.rfind(std::string(home) + "/", 0) == 0)
        return 0;
    if (path.rfind("/usr/local/", 0) == 0)
        return 1;
    // The worst rank has to stay below the 3 findFont starts from, or fonts in system folders
    // would never be picked.
    return 2;
}

// strtol stops at the first character that is not a digit, so "12px" reads 12 and "abc" reads 0.
uint32_t parseUnsigned(const std::string& text)
{
    return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// Sets what is left standing when a key appears in no skin file, because parse leaves a colour or
// stipple alone when its key is missing. The discrete connector and cable colours, 43 to 48,
// therefore start out visible and not as transparent black. No skin is read here; that takes a
// call to load.
Skin::Skin()
{
    for (Colour& c : colours_)
        c = {0.0f, 0.0f, 0.0f, 0.0f};
    colours_[43] = {0.1f, 0.5f, 0.1f, 1.0f};
    colours_[44] = {0.1f, 0.8f, 0.1f, 1.0f};
    colours_[45] = {0.1f, 0.6f, 0.1f, 1.0f};
    colours_[46] = {0.1f, 0.5f, 0.1f, 1.0f};
    colours_[47] = {0.1f, 0.8f, 0.1f, 1.0f};
    colours_[48] = {0.5f, 0.6f, 0.1f, 1.0f};
    stipples_.fill(0xFFFF);
    // load finds names through index_, so the index has to be filled before the first load.
    rescan();
}

Skin::~Skin() = default;

// Later writes to index_ replace earlier ones, so the folders are walked from least to most
// preferred: the application folders from the highest index down to 0, then the resources. A
// "blue" skin in both folder 2 and folder 0 ends up with index 0.
void Skin::rescan()
{
    index_.clear();
    for (int folderIndex = ResourceFolders::kApplicationFolderCount - 1; folderIndex >= 0; --folderIndex) {
        const std::string folder = ResourceFolders::applicationFolder(folderIndex);
        if (folder.empty())
            continue;
        std::set<std::string> files;
        wrap_FileLister(folder + "/Skins", "skin", files, true);
        for (const std::string& file : files)
            if (isRegularFile(file))
                index_[lastComponent(parentFolder(file))] = folderIndex;
    }
    std::set<std::string> files;
    wrap_FileLister(ResourceFolders::resourcesFolder() + "/Skins", "skin", files, true);
    for (const std::string& file : files) {
        if (!isRegularFile(file))
            continue;
        const std::string folder = parentFolder(file);
        const std::string skinName = lastComponent(folder);
        index_[skinName] = kResourcesFolderIndex;
        // The default skin's paths come from the resources folder alone; a "default" skin in an
        // application folder does not change them. They are not cleared beforehand, so a scan that
        // finds no default keeps the earlier paths.
        if (skinName == "default") {
            defaultPath_ = folder;
            defaultSkin_ = file;
        }
    }
}

// Works out the file to read, merges default and chosen keys, then calls parse once on the result.
// skinFolder_ must be set before that call because the button images are looked up in it.
bool Skin::load(const std::string& requested)
{
    Log::info("Skin::load %s", requested.c_str());
    std::string skinName = requested;
    int folderIndex = kResourcesFolderIndex;
    if (auto it = index_.find(requested); it != index_.end())
        folderIndex = it->second;
    else
        skinName = "default";

    const std::string resources = ResourceFolders::resourcesFolder();
    // Reached when no scan has found a default skin. The conventional path is filled in even if
    // nothing is there; the read below then fails and the built-in text takes over.
    if (defaultSkin_.empty()) {
        Log::error("_defaultSkin is empty?!");
        defaultSkin_ = resources + "/Skins/default/skin";
        Log::info("_defaultSkin is now: %s", defaultSkin_.c_str());
    }
    if (defaultPath_.empty()) {
        Log::error("_defaultPath is empty?!");
        defaultPath_ = resources + "/Skins/default";
        Log::info("_defaultPath is now: %s", defaultPath_.c_str());
    }

    const std::string base =
        folderIndex == kResourcesFolderIndex ? resources : ResourceFolders::applicationFolder(folderIndex);
    std::string skinPath = base + "/Skins/" + skinName + "/skin";
    Log::info("Skin::load skinPath %s", skinPath.c_str());
    // The index is as old as the last rescan, so a skin deleted since then is still listed and
    // gets caught here.
    if (!wrap_FileExists(skinPath)) {
        Log::error("Skin::load file doesn't exists, reverting to default");
        skinPath = resources + "/Skins/default/skin";
        Log::info("Skin::load skinPath %s", skinPath.c_str());
    }

    // Compared as text: a different spelling of the same path counts as a separate skin, and the
    // file is then read once as default and once as chosen.
    const bool isDefault = skinPath == defaultSkin_;
    bool complete = true;

    // The default skin first (without its window backgrounds when another
    // skin goes over it), then the chosen one. A default file that cannot be
    // read is replaced by the built-in copy; a chosen skin that cannot be
    // read gives the default skin alone.
    KeyMap keys;
    // Leaving out the default's two window backgrounds lets parse tell that the chosen skin has
    // none and use the white fallback, instead of pairing the default's background with another
    // skin's colours.
    if (readSkinFile(defaultSkin_, keys, !isDefault)) {
        Log::info("Reading default Skin: %s", defaultSkin_.c_str());
    } else {
        Log::error("Can't read default Skin: %s", defaultSkin_.c_str());
        Log::error("Skin::load using the built-in default skin");
        keys.clear();
        readSkinText(builtInDefault(), keys, !isDefault);
        complete = false;
    }
    if (!isDefault) {
        KeyMap chosen;
        if (readSkinFile(skinPath, chosen, false)) {
            Log::info("Reading Skin: %s", skinPath.c_str());
            skinFolder_ = parentFolder(skinPath);
            // Keys the chosen skin lacks keep the default's values, so an image name in keys may
            // belong to the default skin while skinFolder_ is the chosen one.
            for (auto& [key, value] : chosen)
                keys[key] = value;
        } else {
            Log::error("Can't read Skin: %s", skinPath.c_str());
            Log::error("Skin::load using the default skin instead");
            // keys holds the default without its window backgrounds at this point, so it is
            // emptied and read again in full.
            keys.clear();
            if (!readSkinFile(defaultSkin_, keys, false))
                readSkinText(builtInDefault(), keys, false);
            skinFolder_ = defaultPath_;
            complete = false;
        }
    } else {
        Log::info("Reading Skin: %s", skinPath.c_str());
        skinFolder_ = parentFolder(skinPath);
    }

    // Just the names are kept, as no OpenGL context is needed to load a skin. The textures follow
    // a changed skin once loadImages runs again.
    const std::string* mute = find(keys, "mute.image");
    const std::string* passthrough = find(keys, "passthrough.image");
    muteImage_ = mute ? *mute : std::string();
    passthroughImage_ = passthrough ? *passthrough : std::string();
    parse(keys);
    return complete;
}

// Nothing is added to keys until every check has passed, so a false result leaves the map as it
// was.
bool Skin::readSkinFile(const std::string& path, KeyMap& keys, bool skipWindowBackgrounds)
{
    std::ifstream in(path, std::ios::binary);
    // On Linux a folder can be opened as a stream too, so opening alone does not prove there is a
    // file.
    if (!in || !isRegularFile(path))
        return false;
    std::string text;
    // One byte more than the limit is asked for, so that a file too large shows up without reading
    // it all: 1048576 bytes pass, 1048577 are refused.
    text.resize(static_cast<size_t>(kMaxSkinFileSize) + 1);
    in.read(text.data(), kMaxSkinFileSize + 1);
    const std::streamsize got = in.gcount();
    // Reaching the end early sets the fail bit on any normal, shorter file, so bad() is tested
    // here and not fail().
    if (in.bad() || got > kMaxSkinFileSize) {
        Log::error("Skin file is damaged (unreadable or larger than 1 MB): %s", path.c_str());
        return false;
    }
    // Must come before the search for a zero byte: the buffer was filled with zeros, and its
    // unused tail would make every shorter file look binary.
    text.resize(static_cast<size_t>(got));
    if (text.find('\0') != std::string::npos) {
        Log::error("Skin file is damaged (binary data): %s", path.c_str());
        return false;
    }
    readSkinText(text, keys, skipWindowBackgrounds);
    return true;
}

void Skin::readSkinText(const std::string& text, KeyMap& keys, bool skipWindowBackgrounds)
{
    std::istringstream in(text);
    std::string line;
    while (getLine(in, line)) {
        // A "#" counts as a comment mark in the first column only; an indented one is read like
        // any other line.
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first "=", so a value may contain more of them: "description=a=b" gives
        // the value "a=b".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key;
        std::string value;
        trim(line.substr(0, equals), key);
        trim(line.substr(equals + 1), value);
        if (skipWindowBackgrounds
            && (key == kColourKeys[kWindowBackground] || key == kColourKeys[kApplicationBackground]))
            continue;
        keys[key] = value;
    }
}

// A field count below four repeats the last number into alpha as well: "200" gives 200 four times,
// about 0.784 each, and "255,128" gives 1.0, then 0.502 three times.
Skin::Colour Skin::parseColour(const std::string& text)
{
    Colour out{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::string> fields;
    PSimpleStringTokenizer(text, ",", fields);
    int last = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (i < fields.size())
            last = static_cast<int>(std::strtol(fields[i].c_str(), nullptr, 10));
        out[i] = static_cast<float>(last) * kColourScale;
    }
    return out;
}

// The match is exact and case-sensitive, so "dotted" draws solid. The values are 16-bit on/off
// patterns: 0x00FF is eight on and eight off, 0x1C47 is three on, three off, one on, three off,
// three on, three off.
uint16_t Skin::parseStipple(const std::string& text)
{
    if (text == "DOTTED")
        return 0x0101;
    if (text == "DASHED")
        return 0x00FF;
    if (text == "DASH_DOT_DASH")
        return 0x1C47;
    return 0xFFFF;
}

void Skin::parse(const KeyMap& keys)
{
    // The two window backgrounds are left to a later loop, since a missing key means something
    // else for them: white, not the value already held.
    for (int i = 0; i < kColourCount; ++i) {
        if (i == kWindowBackground || i == kApplicationBackground)
            continue;
        if (const std::string* value = find(keys, kColourKeys[i]))
            colours_[i] = parseColour(*value);
    }
    for (int i = 0; i < kStippleCount; ++i)
        if (const std::string* value = find(keys, kStippleKeys[i]))
            stipples_[i] = parseStipple(*value);

    const std::string* in = find(keys, "connector.in.spacing");
    const std::string* out = find(keys, "connector.out.spacing");
    inSpacing_ = in ? parseUnsigned(*in) : 8;
    outSpacing_ = out ? parseUnsigned(*out) : 8;

    const std::string* text = find(keys, "name");
    name_ = text ? *text : "Unknown Skin";
    text = find(keys, "author");
    author_ = text ? *text : "Unknown Skinner";
    text = find(keys, "author.url");
    authorUrl_ = text ? *text : "";
    text = find(keys, "description");
    description_ = text ? *text : "No description provided";

    const std::string* hover = find(keys, "connector.hover.delta");
    hoverDelta_ = hover ? static_cast<uint16_t>(parseUnsigned(*hover)) : 0;

    // Looks in skinFolder_ and defaultPath_, so a caller using parse without load gets images from
    // whichever folders are set at that moment.
    loadButtonImage(keys, "pbutton.up", buttonUp_);
    loadButtonImage(keys, "pbutton.down", buttonDown_);

    for (int i : {kWindowBackground, kApplicationBackground}) {
        const std::string* value = find(keys, kColourKeys[i]);
        colours_[i] = value ? parseColour(*value) : fallback_;
    }

    bodyFont_ = fontFrom(keys, "font.body.normal.mac", "body");
    stateFont_ = fontFrom(keys, "font.body.state.mac", "state");
    hudFont_ = fontFrom(keys, "font.HUD.mac", "HUD");
    // Unlike the other three fonts this one has no system fallback: it is the named file, else the
    // bundled one, else empty. Without the key the member is not touched.
    if (const std::string* groups = find(keys, "font.body.groups.mac")) {
        groupsFont_ = findFont({*groups});
        if (groupsFont_.empty()) {
            const std::string bundled = ResourceFolders::resourcesFolder() + "/images/GRPFONT1.TTF";
            if (wrap_FileExists(bundled))
                groupsFont_ = bundled;
        }
    }
}

// Tries the skin's font, then the system candidates, then whatever fontconfig thinks closest. An
// empty result is possible only when all of these fail.
std::string Skin::fontFrom(const KeyMap& keys, const char* key, const char* what)
{
    std::vector<std::string> candidates;
    if (const std::string* value = find(keys, key))
        candidates.push_back(*value);
    candidates.insert(candidates.end(), kSystemFontCandidates.begin(), kSystemFontCandidates.end());
    std::string path = findFont(candidates);
    if (path.empty()) {
        path = fallbackFont("DejaVu Sans");
        if (path.empty())
            Log::error("Skin: no %s font could be found, the canvas will draw no text", what);
        else
            Log::error("Skin: the %s font was not found, using %s", what, path.c_str());
    }
    return path;
}

// A missing key leaves the image as it is, while a file that fails to load clears it, so a button
// does not go on showing an earlier skin's picture.
void Skin::loadButtonImage(const KeyMap& keys, const char* key, wxImage& image)
{
    const std::string* value = find(keys, key);
    if (!value)
        return;
    std::string path = skinFolder_ + "/" + *value;
    if (!wrap_FileExists(path))
        path = defaultPath_ + "/" + *value;
    // A registered PNG handler is taken as the sign that the image handlers are set up, which
    // keeps them from being registered again on each load.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Silences wxWidgets' own error messages until the function returns; failures go to the
    // program's log instead.
    wxLogNull quiet;
    wxImage loaded;
    wxFileInputStream stream(wxString::FromUTF8(path));
    if (!stream.IsOk() || !loaded.LoadFile(stream, wxBITMAP_TYPE_ANY)) {
        Log::error("loading through stream failed! for: %s", path.c_str());
        image = wxImage();
        return;
    }
    image = loaded;
}

// Lists every font file fontconfig knows, then matches by file name. The configuration is loaded
// afresh on each call and released before the matching, which works on copied paths.
std::string Skin::findFont(const std::vector<std::string>& candidates)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    std::vector<std::string> files;
    if (FcPattern* pattern = FcPatternCreate()) {
        // A pattern without any properties matches all fonts, and the object set limits what is
        // returned for each to its file path.
        if (FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr)) {
            if (FcFontSet* set = FcFontList(config, pattern, objects)) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* file = nullptr;
                    // The string belongs to the font set, so it is copied before the set is
                    // destroyed.
                    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
                        files.emplace_back(reinterpret_cast<const char*>(file));
                }
                FcFontSetDestroy(set);
            }
            FcObjectSetDestroy(objects);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);

    // Candidate order outweighs folder rank: the first name found anywhere wins, even if a later
    // name has a copy in the user's folder.
    for (const std::string& candidate : candidates) {
        if (candidate.empty())
            continue;
        // An absolute path is tested directly and need not be known to fontconfig; if it is
        // missing, the next candidate gets its turn.
        if (candidate[0] == '/') {
            if (isRegularFile(candidate))
                return candidate;
            continue;
        }
        std::string best;
        int bestRank = 3;
        for (const std::string& file : files) {
            if (lastComponent(file) != candidate)
                continue;
            const int rank = fontFolderRank(file);
            // The strict comparison keeps the first of several copies with equal rank.
            if (rank < bestRank) {
                best = file;
                bestRank = rank;
            }
        }
        if (!best.empty())
            return best;
    }
    return {};
}

std::string Skin::fallbackFont(const std::string& family)
{
    std::string out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return out;
    for (const char* name : {family.c_str(), "sans-serif"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        if (!pattern)
            continue;
        // FcFontMatch expects both substitutions to have been applied to the pattern, the
        // configuration's rules first and the defaults second.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Gives the nearest font and not necessarily the family asked for, so the result may be a
        // different typeface.
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                out = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        if (!out.empty() && isRegularFile(out))
            break;
        // Without this, a path that failed the file test on the last round would be returned as if
        // it were usable.
        out.clear();
    }
    FcConfigDestroy(config);
    return out;
}

// Alpha is dropped and the result is opaque. Truncation turns a stored 0.5 into 127, so the
// initial colour 43 comes out as 25, 127, 25. The step through int matters for fields above 255,
// which parseColour does not clamp: they wrap modulo 256, whereas converting such a float straight
// to unsigned char is undefined.
wxColour Skin::getColour(int number) const
{
    const Colour& c = colour(number);
    return wxColour(static_cast<unsigned char>(static_cast<int>(c[0] * 255.0f)),
                    static_cast<unsigned char>(static_cast<int>(c[1] * 255.0f)),
                    static_cast<unsigned char>(static_cast<int>(c[2] * 255.0f)), 255);
}

// The reference points into this object, so the values behind it change with the next load.
const Skin::Colour& Skin::colour(int number) const
{
    if (number < 0 || number >= kColourCount)
        return fallback_;
    return colours_[static_cast<size_t>(number)];
}

uint16_t Skin::stipple(int which) const
{
    return which >= 0 && which < kStippleCount ? stipples_[static_cast<size_t>(which)] : 0xFFFF;
}

// The order comes from the map's sorted keys. The vector is not cleared first.
void Skin::getSkinNames(std::vector<std::string>& out) const
{
    for (const auto& entry : index_)
        out.push_back(entry.first);
}

const char* Skin::colourKey(int number)
{
    return number >= 0 && number < kColourCount ? kColourKeys[number] : "";
}

const std::string& Skin::builtInDefault()
{
    static const std::string text = kBuiltInDefaultSkin;
    return text;
}

unsigned Skin::muteTexture()
{
    return muteTextureName;
}

unsigned Skin::passthroughTexture()
{
    return passthroughTextureName;
}

void Skin::loadImages()
{
    // The reference members let the loop write straight into the two file-level texture names.
    // missing is passed to the log as a format string, so it must hold exactly one %s.
    struct Texture {
        const std::string& name;
        const char* missing;
        unsigned& texture;
    };
    for (const Texture& t : {Texture{muteImage_, "mutefile doesn't exist?: %s", muteTextureName},
                             Texture{passthroughImage_, "ptfile doesn't exist?: %s", passthroughTextureName}}) {
        std::string path = skinFolder_ + "/" + t.name;
        if (!wrap_FileExists(path))
            path = defaultPath_ + "/" + t.name;
        // Only adds a log line; loadTexture is still called and tells the user about the failure.
        if (!wrap_FileExists(path))
            Log::error(t.missing, path.c_str());
        loadTexture(path, t.texture);
    }
}

// The new texture name is stored and bound before the image is read, so after a false result
// texture holds a name with no picture behind it, and the value it had before is gone.
bool Skin::loadTexture(const std::string& path, unsigned& texture)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The default minifying filter wants mipmaps. Only level 0 is uploaded here, so without this
    // setting the texture would be incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Belongs to the texture unit and not to this texture: texels are multiplied by the current
    // colour, and the mode stays set afterwards.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image;
    {
        wxLogNull quiet;
        wxFileInputStream stream(wxString::FromUTF8(path));
        if (!stream.IsOk() || !image.LoadFile(stream, wxBITMAP_TYPE_ANY))
            Log::error("loading through stream also failed! for: %s", path.c_str());
    }
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        UserMessenger::message("Unable to load: " + path, UserMessenger::Error);
        return false;
    }
    // wxImage stores the top row first while OpenGL takes the first row as the bottom one, so the
    // image is flipped vertically before its data is fetched.
    image = image.Mirror(false);
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // A power of two has a single bit set, which n - 1 clears: 64 & 63 is 0, but 48 & 47 is 32.
    auto isPowerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        UserMessenger::message("Image size not a power of 2: " + path, UserMessenger::Error);
        return false;
    }

    const unsigned char* rgb = image.GetData();
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Rows are packed without padding. With the default alignment of 4, an RGB image 2 pixels wide
    // (6 bytes a row) would be read as 8 bytes a row and run past the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The mask marks one colour as transparent; it is turned into an alpha channel here, 0 for
    // pixels of exactly that colour and 255 for the rest.
    if (image.HasMask()) {
        const unsigned char mr = image.GetMaskRed();
        const unsigned char mg = image.GetMaskGreen();
        const unsigned char mb = image.GetMaskBlue();
        std::vector<unsigned char> rgba(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned char r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
            rgba[i * 4] = r;
            rgba[i * 4 + 1] = g;
            rgba[i * 4 + 2] = b;
            rgba[i * 4 + 3] = (r == mr && g == mg && b == mb) ? 0 : 255;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
    return true;
}

} // namespace tarvik
