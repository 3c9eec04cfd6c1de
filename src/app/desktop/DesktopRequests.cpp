/*
 * Links the running program with later starts and with the machine's power state. A later start
 * calls handOver, which sends its files to the socket the first one opened with listen. There they
 * wait until poll, on the GUI idle tick, takes them and calls the open handler; power messages are
 * dispatched on the same tick. stop ends both.
 */
#include "app/desktop/DesktopRequests.h"

#include "devices/hid/PHIDManager.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <cstdlib>
#include <filesystem>

#include <cstring>
#include <unistd.h>

namespace tarvik {

bool DesktopRequests::listen(const std::string& socketPath, OpenFiles openFiles)
{
    // The handler is stored only once the socket listens, so a failed call leaves the earlier one
    // in place.
    if (!server_.listen(socketPath))
        return false;
    openFiles_ = std::move(openFiles);
    return true;
}

bool DesktopRequests::watchPower(std::unique_ptr<PPowerEvents::Backend> backend, Power power)
{
    return power_.start(std::move(backend), std::move(power));
}

void DesktopRequests::stop()
{
    server_.close();
    openFiles_ = nullptr;
    power_.stop();
}

void DesktopRequests::poll()
{
    // Opening asks the save question, whose modal loop ticks again: the
    // files of a further start wait until this opening is over.
    if (server_.listening() && !opening_) {
        const std::vector<std::string> files = server_.take();
        if (!files.empty() && openFiles_) {
            opening_ = true;
            // files is this call's own list, so ticks that run inside the handler cannot change
            // it.
            openFiles_(files);
            opening_ = false;
        }
    }
    // Outside the guard on purpose: power messages are still dispatched on ticks that run while a
    // file is being opened.
    power_.dispatch();
}

// With folder "/home/u", the arguments "-sr 48000 a.nodlet /tmp/b.wav" give "/home/u/a.nodlet" and
// "/tmp/b.wav". An option that takes a value must be listed in withValue, or its value is taken
// for a file.
std::vector<std::string> DesktopRequests::commandLineFiles(int argc, char** argv, const std::string& folder)
{
    static const char* const withValue[] = {"-sr", "--SamplingRate", "-bs", "--BufferSize"};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] == '-') {
            for (const char* option : withValue)
                if (std::strcmp(argument, option) == 0)
                    ++i;
            continue;
        }
        if (argument[0] == '\0')
            continue;
        files.push_back(argument[0] == '/' || folder.empty() ? argument : folder + "/" + argument);
    }
    return files;
}

std::string DesktopRequests::socketPath()
{
    const char* root = std::getenv("NODLET_ROOT");
    // A relative root is ignored: two starts from different working folders would otherwise look
    // for different sockets.
    if (!root || root[0] != '/')
        return PInstanceSocketPath();
    std::error_code ignored;
    // The error is dropped because makePrivateFolder decides the outcome; when it fails, the empty
    // path makes handOver return false and the start goes on.
    std::filesystem::create_directories(root, ignored);
    const std::string folder = std::string(root) + "/runtime";
    return makePrivateFolder(folder) ? folder + "/instance.sock" : std::string();
}

bool DesktopRequests::handOver(int argc, char** argv, const std::string& socketPath)
{
    char folder[4096];
    const std::vector<std::string> files =
        commandLineFiles(argc, argv, ::getcwd(folder, sizeof folder) ? folder : "");
    if (files.empty() || socketPath.empty())
        return false;
    return PHandOverFiles(socketPath, files);
}

// Returns nothing, so it cannot refuse a sleep; only the wake-up acts on devices, and unknown
// messages are ignored.
void DesktopRequests::onSystemPower(uint32_t message)
{
    switch (message) {
    case PPowerEvents::CanSystemSleep:
        break;
    case PPowerEvents::SystemWillSleep:
        Log::info("kIOMessageSystemWillSleep");
        break;
    case PPowerEvents::SystemHasPoweredOn:
        Log::info("kIOMessageSystemHasPoweredOn");
        PHIDManager::instance()->restart();
        break;
    default:
        break;
    }
}

} // namespace tarvik
