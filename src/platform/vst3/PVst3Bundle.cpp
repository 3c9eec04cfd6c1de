/*
 * Locates the shared library inside a plug-in bundle folder and runs the entry function that the
 * loaded library exports.
 */
#include "platform/vst3/PVst3Bundle.h"

#include "platform/bundle/PBundleCode.h"
#include "platform/vst3/PVst3Interfaces.h"

#include <filesystem>

namespace tarvik::vst3 {

std::string PVst3Bundle::codeFolderName()
{
    return std::string(PBundleCode::architecture()) + "-linux";
}

std::string PVst3Bundle::libraryPath(const std::string& bundlePath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Anything that isn't a directory, including a path that can't be examined, is returned
    // unchanged.
    if (!fs::is_directory(bundlePath, ec))
        return bundlePath;
    fs::path folder(bundlePath);
    // A trailing slash leaves no file name, so "/x/Foo.vst3/" becomes "/x/Foo.vst3" and the
    // library name "Foo.so".
    if (!folder.has_filename())
        folder = folder.parent_path();
    return (folder / "Contents" / codeFolderName() / (folder.stem().string() + ".so")).string();
}

bool PVst3Bundle::enter(const PBundleCode& code)
{
    if (auto entry = reinterpret_cast<ModuleEntryProc>(code.function(kModuleEntryName)))
        return entry(code.nativeHandle());
    if (auto entry = reinterpret_cast<BundleEntryProc>(code.function(kBundleEntryName)))
        return entry(code.nativeHandle());
    // A library exporting neither entry function counts as entered.
    return true;
}

} // namespace tarvik::vst3
