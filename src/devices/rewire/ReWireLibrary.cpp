/*
 * Finds the ReWire bundle on disk, loads its code and resolves the mixer functions in it, for one
 * shared instance. A successful load comes first, since bind has nothing to search without it.
 * Loads are counted, and the code is dropped when release has been called as often as load
 * succeeded. Release leaves the resolved entry points alone; unbind is what clears them.
 */
#include "devices/rewire/ReWireLibrary.h"

#include "platform/bundle/PBundle.h"
#include "platform/bundle/PBundleCode.h"

#include <charconv>
#include <filesystem>

namespace tarvik {

namespace {

// The bundle's version in packed form, 0 when it has none.
uint32_t bundleVersion(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return 0;
    const std::shared_ptr<const PPropertyList> info = PBundle(path).infoDictionary();
    const PPropertyList::Value* version = info ? info->find("CFBundleVersion") : nullptr;
    if (!version)
        return 0;
    // An integer is taken as already packed, so a plain 1 does not mean version 1.0; negative or
    // oversized values count as no version.
    if (version->type == PPropertyList::Value::Type::Integer)
        return version->integer >= 0 && version->integer <= UINT32_MAX ? uint32_t(version->integer) : 0;
    if (version->type == PPropertyList::Value::Type::Text)
        return ReWireLibrary::packVersion(version->text);
    return 0;
}

template <class F>
bool lookUp(const PBundleCode& code, const char* name, F& out)
{
    out = reinterpret_cast<F>(code.function(name));
    return out != nullptr;
}

} // namespace

ReWireLibrary& ReWireLibrary::shared()
{
    static ReWireLibrary library;
    return library;
}

// Packs up to three dotted numbers into the top 16 bits, eight for the first and four for each of
// the others: "1.8.7" gives 0x01870000, and "1.8" gives 0x01800000. Malformed text such as "1.8."
// or "1.8b2" gives 0, as does a part too large for its bits.
uint32_t ReWireLibrary::packVersion(const std::string& text)
{
    uint32_t parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        uint32_t value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || next == p)
            return 0;
        parts[i] = value;
        p = next;
        if (p == end)
            break;
        if (*p != '.' || i == 2)
            return 0;
        ++p;
    }
    if (parts[0] > 255 || parts[1] > 15 || parts[2] > 15)
        return 0;
    return parts[0] << 24 | parts[1] << 20 | parts[2] << 16;
}

bool ReWireLibrary::isUsableVersion(uint32_t packed)
{
    // The major number must be exactly 1, so 1.8 and 1.15 pass while 1.7, 2.0 and the 0 of an
    // unknown version fail.
    return (packed >> 24) == 1 && ((packed >> 20) & 0xF) >= 8;
}

int32_t ReWireLibrary::load(const std::vector<std::string>& folders, const std::vector<std::string>& names)
{
    // Once loaded, the arguments are ignored and only the use count grows.
    if (code_) {
        ++uses_;
        return 1;
    }
    std::string found;
    // Names take priority over folders: the first name found in any folder beats a later name in
    // the first folder.
    for (const std::string& name : names) {
        for (const std::string& folder : folders) {
            std::error_code ec;
            const std::string candidate = folder + "/" + name;
            if (!folder.empty() && std::filesystem::exists(candidate, ec)) {
                found = candidate;
                break;
            }
        }
        if (!found.empty())
            break;
    }
    if (found.empty())
        return NotFound;
    auto code = std::make_unique<PBundleCode>(found);
    if (!code->isLoaded())
        return CannotCreate;
    // The code is still held by the local pointer here, so a refused version lets it go and leaves
    // the members unchanged. No other candidate is tried.
    if (!isUsableVersion(bundleVersion(found)))
        return UpdateRequired;
    code_ = std::move(code);
    bundlePath_ = found;
    uses_ = 1;
    return 1;
}

bool ReWireLibrary::bind()
{
    if (!code_)
        return false;
    // Filled locally first, so one missing function leaves entry_ and bound_ as they were.
    EntryPoints e;
    const PBundleCode& c = *code_;
    const bool all = lookUp(c, "RWM2OpenImp", e.open) && lookUp(c, "RWM2IsCloseOKImp", e.isCloseOK)
        && lookUp(c, "RWM2CloseImp", e.close) && lookUp(c, "RWM2GetDeviceCountImp", e.getDeviceCount)
        && lookUp(c, "RWM2GetDeviceInfoImp", e.getDeviceInfo)
        && lookUp(c, "RWM2GetDeviceInfoByHandleImp", e.getDeviceInfoByHandle)
        && lookUp(c, "RWM2OpenDeviceImp", e.openDevice)
        && lookUp(c, "RWM2IsCloseDeviceOKImp", e.isCloseDeviceOK)
        && lookUp(c, "RWM2CloseDeviceImp", e.closeDevice) && lookUp(c, "RWM2DriveAudioImp", e.driveAudio)
        && lookUp(c, "RWM2IdleImp", e.idle) && lookUp(c, "RWM2LaunchPanelAppImp", e.launchPanelApp)
        && lookUp(c, "RWM2IsPanelAppLaunchedImp", e.isPanelAppLaunched)
        && lookUp(c, "RWM2QuitPanelAppImp", e.quitPanelApp)
        && lookUp(c, "RWM2GetEventInfoImp", e.getEventInfo)
        && lookUp(c, "RWM2GetEventBusInfoImp", e.getEventBusInfo)
        && lookUp(c, "RWM2GetEventChannelInfoImp", e.getEventChannelInfo)
        && lookUp(c, "RWM2GetControllerInfoImp", e.getControllerInfo)
        && lookUp(c, "RWM2GetNoteInfoImp", e.getNoteInfo)
        && lookUp(c, "RWM2SetAudioInfoImp", e.setAudioInfo);
    if (!all)
        return false;
    entry_ = e;
    bound_ = true;
    return true;
}

void ReWireLibrary::unbind()
{
    entry_ = EntryPoints();
    bound_ = false;
}

void ReWireLibrary::release()
{
    // Surplus calls do nothing, which keeps the count from wrapping or going below zero.
    if (uses_ > 0 && --uses_ == 0) {
        code_.reset();
        bundlePath_.clear();
    }
}

} // namespace tarvik
