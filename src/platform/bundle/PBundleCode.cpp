/*
 * Resolves a bundle path to a shared object, loads it and looks up its symbols, and finds resource
 * files of the main bundle. The constructor does the whole load: codeFile picks the path and
 * dlopen binds it. Failure leaves handle_ null and the reason in error_, after which function()
 * returns null.
 */
#include "platform/bundle/PBundleCode.h"

#include "platform/bundle/PBundle.h"

#include <dlfcn.h>
#include <filesystem>

namespace tarvik {

namespace {

bool isFile(const std::filesystem::path& path)
{
    // The error_code form does not throw on a file system error; such a path counts as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The shared object inside a bundle folder, or the path itself for a file.
std::string codeFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path that does not exist also goes back unchanged, and dlopen then reports it.
    if (!fs::is_directory(path, ec))
        return path;
    const fs::path folder(path);
    // "/x/Echo.bundle" gives "Echo.so".
    const std::string library = folder.stem().string() + ".so";
    const std::string linuxArch = std::string(PBundleCode::architecture()) + "-linux";
    for (const fs::path& candidate : {folder / "Contents" / PBundleCode::architecture() / library,
                                      folder / "Contents" / linuxArch / library, folder / "Contents" / library,
                                      folder / library}) {
        if (isFile(candidate))
            return candidate.string();
    }
    // With no candidate present the first choice is returned, so error() and libraryPath() name a
    // definite file.
    return (folder / "Contents" / PBundleCode::architecture() / library).string();
}

} // namespace

PBundleCode::PBundleCode(const std::string& path) : library_(codeFile(path))
{
    dlerror();
    handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + library_;
    }
}

PBundleCode::~PBundleCode()
{
    // RTLD_NODELETE keeps the code mapped, so this gives back only the handle's reference.
    if (handle_)
        dlclose(handle_);
}

void* PBundleCode::function(const char* name) const
{
    if (!handle_ || !name)
        return nullptr;
    return dlsym(handle_, name);
}

std::string PBundleCode::mainResource(const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    const fs::path main(PBundle::main()->folder());
    for (const fs::path& candidate :
         {main / "Contents" / "Resources" / name, main / "Resources" / name, main / name}) {
        std::error_code ec;
        // exists() accepts folders as well as files.
        if (fs::exists(candidate, ec))
            return candidate.string();
    }
    return {};
}

// Chosen by the target the program is built for: a 32-bit x86 build looks for "i686" even on a
// 64-bit machine.
const char* PBundleCode::architecture()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i686";
#else
    return "unknown";
#endif
}

} // namespace tarvik
