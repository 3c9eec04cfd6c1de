/*
 * Finds a bundle's property list and keeps one main bundle for the process, together with the
 * side-car list read from beside it. Both live in a single MainState behind its lock, while each
 * bundle guards its own dictionary with lock_. main() creates the main bundle from the
 * executable's folder on first use, unless setMainFolder has already put one there. sideCar()
 * stays null until loadSideCar() has succeeded.
 */
#include "platform/bundle/PBundle.h"

#include <filesystem>
#include <unistd.h>

namespace tarvik {

namespace {

struct MainState {
    std::mutex lock;
    std::shared_ptr<PBundle> bundle;
    std::shared_ptr<const PPropertyList> sideCar;
};

MainState& mainState()
{
    // A local static is built on first call, so other static initialisers can use it whatever
    // their order.
    static MainState state;
    return state;
}

std::string withoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone "/" as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

PBundle::PBundle(std::string folder) : folder_(withoutTrailingSlashes(std::move(folder))) {}

std::string PBundle::infoPlistPath() const
{
    std::error_code ec;
    std::string contents = folder_ + "/Contents/Info.plist";
    if (std::filesystem::is_regular_file(contents, ec))
        return contents;
    // Returned without checking that the file exists.
    return folder_ + "/Info.plist";
}

std::shared_ptr<const PPropertyList> PBundle::infoDictionary() const
{
    std::lock_guard guard(lock_);
    if (!infoRead_) {
        info_ = PPropertyList::readFile(infoPlistPath());
        // Set even when the read gave null, so a missing or unreadable list is not tried again by
        // this object.
        infoRead_ = true;
    }
    return info_;
}

std::string PBundle::sideCarPathFor(const std::string& bundleFolder)
{
    std::filesystem::path folder(withoutTrailingSlashes(bundleFolder));
    if (!folder.has_filename() || folder.filename() == "/")
        return {};
    // stem() drops only the last extension: "/opt/My.Tool.app" gives "/opt/My.Tool.plist".
    return (folder.parent_path() / folder.stem()).string() + ".plist";
}

std::string PBundle::executableFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

std::shared_ptr<PBundle> PBundle::main()
{
    MainState& state = mainState();
    std::lock_guard guard(state.lock);
    if (!state.bundle)
        state.bundle = std::make_shared<PBundle>(executableFolder());
    return state.bundle;
}

void PBundle::setMainFolder(const std::string& folder)
{
    MainState& state = mainState();
    std::lock_guard guard(state.lock);
    // Callers that still hold the former bundle keep it alive through their shared_ptr.
    state.bundle = std::make_shared<PBundle>(folder);
    state.sideCar.reset();
}

bool PBundle::loadSideCar()
{
    // main() takes the same non-recursive mutex, so it has to run before the guard below or the
    // thread would deadlock. The file is read outside the lock too.
    std::string path = sideCarPathFor(main()->folder());
    std::shared_ptr<const PPropertyList> list;
    if (!path.empty())
        list = PPropertyList::readFile(path);
    MainState& state = mainState();
    std::lock_guard guard(state.lock);
    // A failed read stores null and so replaces a list loaded earlier.
    state.sideCar = list;
    return list != nullptr;
}

void PBundle::releaseSideCar()
{
    MainState& state = mainState();
    std::lock_guard guard(state.lock);
    state.sideCar.reset();
}

std::shared_ptr<const PPropertyList> PBundle::sideCar()
{
    MainState& state = mainState();
    std::lock_guard guard(state.lock);
    return state.sideCar;
}

} // namespace tarvik
